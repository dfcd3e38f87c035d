/*
 * Supplies a component that records what the engine does to it. Its notes go into one process-wide
 * list in call order, and the three sequences note around their waits so that a test can see when
 * they resume. Describe gives the fields and operations their registry names, and TestRegistry
 * offers the type beside the engine's own components.
 */
#include "support/test_types.h"

namespace testing_support {

std::vector<std::string>& ProbeEvents() {
  static std::vector<std::string> events;
  return events;
}

// Describe lists these as statics, so a registry reset brings them back to the values given here.
int32_t Probe::shared = 0;
bool Probe::sharedFlag = false;
std::string Probe::sharedText = "start";
eng::ObjRef Probe::sharedRef;

void Probe::Note(const std::string& what) { ProbeEvents().push_back(object().name() + ":" + what); }

void Probe::Update() {
  ++updates;
  // The first update is noted either way, later ones only with logUpdates.
  if (logUpdates || updates == 1) Note("Update");
  // A flagged probe switches its target on from inside the frame's updates.
  if (flag && target) {
    // Cleared first, so the switch happens once and not on each update.
    flag = false;
    target->SetActive(true);
  }
}

eng::Task Probe::Steps() {
  Note("step1");
  co_await eng::WaitSeconds(1);
  Note("step2");
  co_await eng::WaitSeconds(1);
  Note("step3");
}

eng::Task Probe::RealSteps() {
  Note("step1");
  co_await eng::WaitRealSeconds(1);
  Note("step2");
  co_await eng::WaitRealSeconds(1);
  Note("step3");
}

eng::Task Probe::Frames() {
  Note("frame1");
  co_await eng::NextFrame();
  Note("frame2");
  co_await eng::NextFrame();
  Note("frame3");
}

void Probe::Describe(eng::TypeBuilder<Probe>& t) {
  t.Field("count", &Probe::count)
      .Field("speed", &Probe::speed)
      .Field("flag", &Probe::flag)
      .Field("label", &Probe::label)
      .Field("tint", &Probe::tint)
      .Field("offset", &Probe::offset)
      .Field("target", &Probe::target)
      .Field("text", &Probe::text)
      .Field("items", &Probe::items)
      .Field("numbers", &Probe::numbers)
      .Field("onDone", &Probe::onDone)
      .Field("logUpdates", &Probe::logUpdates)
      .Static("shared", &Probe::shared)
      .Static("sharedFlag", &Probe::sharedFlag)
      .Static("sharedText", &Probe::sharedText)
      .Static("sharedRef", &Probe::sharedRef)
      .Op("Bump", &Probe::Bump)
      .Op("Add", &Probe::Add)
      .Op("Say", &Probe::Say)
      .Op("Hide", &Probe::Hide)
      .Op("Later", &Probe::Later)
      .Sequence("Steps", &Probe::Steps)
      .Sequence("RealSteps", &Probe::RealSteps)
      .Sequence("Frames", &Probe::Frames);
}

const eng::Registry& TestRegistry() {
  // Built once on the first call and shared from then on.
  static const eng::Registry reg = [] {
    eng::Registry r;
    eng::RegisterEngineComponents(r);
    r.Register<Probe>("Probe");
    r.Register<Quiet>("Quiet");
    return r;
  }();
  return reg;
}

}  // namespace testing_support
