/*
 * Runs a sign browser and a quiz from button operations. Both move the same index through
 * positions 0 to 11, so Playbtns resets it along with the score before a quiz. Both answer buttons
 * go through Answer, which advances the panel and calls EndQuiz at the last position; right and
 * left wrap round and let Browse redraw. References that are not set are skipped, and a position
 * without text gives an empty string.
 */
#include "extras/drivingscript.h"

namespace {

void Show(const eng::ObjRef& o, bool on) {
  if (auto* p = o.get()) p->SetActive(on);
}

void SetText(const eng::Ref<eng::Text>& t, std::string s) {
  if (auto* w = t.get()) w->text = std::move(s);
}

void Play(const eng::Ref<eng::AudioSource>& a) {
  if (auto* s = a.get()) s->Play();
}

// Shows the entry at `at` and hides every other one.
void ShowOnly(const std::vector<eng::ObjRef>& list, int32_t at) {
  // A position outside the list hides every entry.
  for (size_t i = 0; i < list.size(); ++i) Show(list[i], static_cast<int32_t>(i) == at);
}

}  // namespace

std::string drivingscript::Des(int32_t i) const {
  return i >= 0 && static_cast<size_t>(i) < des.size() ? des[static_cast<size_t>(i)] : std::string();
}

void drivingscript::Playbtns() {
  Show(intro, false);
  Show(levelpnls, true);
  // Only the first question: an abandoned attempt may have left another one up.
  ShowOnly(levels, 0);
  SetText(guesstwo, Des(0));
  SetText(ActualCount, "1");
  index = 0;
  // A new start is a new quiz: answers of an abandoned attempt no longer count.
  correctindex = 0;
  SetText(answer, "0");
}

void drivingscript::backbtns() {
  Show(intro, true);
  Show(levelpnls, false);
}

void drivingscript::Answer(bool correct) {
  // Eleven answers move index from 0 to 11, and the eleventh ends the quiz: ten correct before it
  // and one more make 11, a win. The score must go up before EndQuiz compares it.
  if (index != kLast) {
    ++index;
    if (correct) ++correctindex;
    ShowOnly(levels, index);
    if (index == kLast) EndQuiz();
  } else {
    // Further presses at the end add nothing to the score; they only evaluate the same result
    // again.
    EndQuiz();
  }
  // Positions are shown one-based, so after the first answer this reads 2.
  SetText(ActualCount, std::to_string(index + 1));
  SetText(guesstwo, Des(index));
  // A wrong answer leaves the score as it was, so its text needs no update.
  if (correct) {
    SetText(answer, std::to_string(correctindex));
    Play(correctaudio);
  }
}

void drivingscript::correctanswer() { Answer(true); }
void drivingscript::wronganswer() { Answer(false); }

void drivingscript::EndQuiz() {
  log().Write("hihihih" + std::to_string(index));
  // A single wrong answer already means failure, since a run scores at most eleven.
  if (correctindex == kToWin) Levelcomplete();
  else levelfailpnl();
}

void drivingscript::Levelcomplete() { Show(levelcomp, true); }
void drivingscript::levelfailpnl() { Show(levelfail, true); }

void drivingscript::Browse() {
  SetText(guess, Des(index));
  SetText(ActualCount, std::to_string(indexminus));
  ShowOnly(images, index);
  Play(click);
}

void drivingscript::right() {
  log().Write("rightright");
  // From 11 the next position is 0, shown as 1.
  index = index == kLast ? 0 : index + 1;
  indexminus = index + 1;
  Browse();
}

void drivingscript::left() {
  log().Write("leftleft");
  // From 0 this goes back to 11, shown as 12.
  index = index == 0 ? kLast : index - 1;
  indexminus = index + 1;
  Browse();
}

// Only the panel changes; index and score stay, so the quiz resumes at the same question.
void drivingscript::Pause() { Show(levelpause, true); }
void drivingscript::Resume() { Show(levelpause, false); }
void drivingscript::Home() { world().LoadScene(1); }
void drivingscript::Restart() { world().LoadScene(7); }

void drivingscript::Describe(eng::TypeBuilder<drivingscript>& t) {
  t.Field("intro", &drivingscript::intro)
      .Field("levelpnls", &drivingscript::levelpnls)
      .Field("levels", &drivingscript::levels)
      .Field("images", &drivingscript::images)
      .Field("des", &drivingscript::des)
      .Field("guess", &drivingscript::guess)
      .Field("guesstwo", &drivingscript::guesstwo)
      .Field("ActualCount", &drivingscript::ActualCount)
      .Field("answer", &drivingscript::answer)
      .Field("levelfail", &drivingscript::levelfail)
      .Field("levelcomp", &drivingscript::levelcomp)
      .Field("levelpause", &drivingscript::levelpause)
      .Field("click", &drivingscript::click)
      .Field("correctaudio", &drivingscript::correctaudio)
      .Field("index", &drivingscript::index)
      .Field("indexminus", &drivingscript::indexminus)
      .Field("correctindex", &drivingscript::correctindex)
      .Op("Playbtns", &drivingscript::Playbtns)
      .Op("backbtns", &drivingscript::backbtns)
      .Op("correctanswer", &drivingscript::correctanswer)
      .Op("wronganswer", &drivingscript::wronganswer)
      .Op("right", &drivingscript::right)
      .Op("left", &drivingscript::left)
      .Op("Pause", &drivingscript::Pause)
      .Op("Resume", &drivingscript::Resume)
      .Op("Levelcomplete", &drivingscript::Levelcomplete)
      .Op("levelfailpnl", &drivingscript::levelfailpnl)
      .Op("Home", &drivingscript::Home)
      .Op("Restart", &drivingscript::Restart);
}
