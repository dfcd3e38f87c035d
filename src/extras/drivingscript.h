#pragma once
// The road-sign quiz scene: browsing twelve signs and an eleven-answer quiz,
// all through button operations.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/components.h"
#include "platform/engine/world.h"

class drivingscript : public eng::Behaviour {
 public:
  static constexpr int32_t kLast = 11;   // positions run 0..11; 11 ends the quiz
  static constexpr int32_t kToWin = 11;  // every answer correct

  eng::ObjRef intro, levelpnls;
  std::vector<eng::ObjRef> levels;  // question panels by position
  std::vector<eng::ObjRef> images;  // sign pictures by position
  std::vector<std::string> des;     // sign descriptions by position
  eng::Ref<eng::Text> guess, guesstwo, ActualCount, answer;
  eng::ObjRef levelfail, levelcomp, levelpause;
  eng::Ref<eng::AudioSource> click, correctaudio;
  int32_t index = 0;
  int32_t indexminus = 0;
  int32_t correctindex = 0;

  void Playbtns();
  void backbtns();
  void correctanswer();
  void wronganswer();
  void right();
  void left();
  void Pause();
  void Resume();
  void Levelcomplete();
  void levelfailpnl();
  void Home();
  void Restart();

  static void Describe(eng::TypeBuilder<drivingscript>& t);

 private:
  void Answer(bool correct);
  void EndQuiz();
  void Browse();
  std::string Des(int32_t i) const;
};
