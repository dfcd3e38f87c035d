#include "extras/cross_promotion.h"
#include "extras/drivingscript.h"
#include "platform/engine/registry.h"

// Every behaviour type of src/extras/, by the name scenes and the console use.
void Register_extras(eng::Registry& r) {
  r.Register<drivingscript>("drivingscript");
  r.Register<Staticadswork>("Staticadswork");
  r.Register<IconPromotions>("IconPromotions");
  r.Register<IconOpponent>("IconOpponent");
}
