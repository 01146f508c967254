/*
 * Reads the battle's feedback settings from JSON into a FeedbackContent, section by section.
 * ParseFeedbackContent and LoadFeedbackContent both go through the same Read, so text and file
 * obey the same ranges. The section readers share the root's error: a bad value does not stop the
 * reading, the first problem is kept, and Read returns it at the end.
 */
#include "config/FeedbackContent.h"

#include "config/JsonReader.h"

namespace vd {

namespace {

// Feedback is a moment: none lasts longer than this, none is shorter than a few frames. (A
// sixteenth is exact as a float: the file's "0.0625" is in range, as its message says.)
constexpr float kShortest = 0.0625f, kLongest = 5;

// Every key is required here, so the defaults in the struct do not fill in for a key left out of
// the file. On an error `out` is already partly overwritten and should not be used.
std::string Read(const JsonReader& root, FeedbackContent& out) {
  const JsonReader warning = root.Object("warning");
  out.warning.sound = warning.Clip("sound");
  out.warning.pulseSeconds = warning.Number("pulseSeconds", kShortest, kLongest);
  out.warning.edgeWidth = warning.Number("edgeWidth", 1, 200);
  out.warning.arrowSize = warning.Number("arrowSize", 8, 400);
  warning.Done();

  const JsonReader flight = root.Object("flight");
  out.flight.energySound = flight.Clip("energySound");
  out.flight.coinSound = flight.Clip("coinSound");
  out.flight.seconds = flight.Number("seconds", kShortest, kLongest);
  out.flight.fontSize = flight.Number("fontSize", 8, 200);
  out.flight.pulseSeconds = flight.Number("pulseSeconds", kShortest, kLongest);
  flight.Done();

  const JsonReader purchase = root.Object("purchase");
  out.purchase.sound = purchase.Clip("sound");
  out.purchase.ringSeconds = purchase.Number("ringSeconds", kShortest, kLongest);
  out.purchase.ringRadius = purchase.Number("ringRadius", 0.5f, 50);
  out.purchase.riseSeconds = purchase.Number("riseSeconds", kShortest, kLongest);
  purchase.Done();

  const JsonReader refusal = root.Object("refusal");
  out.refusal.sound = refusal.Clip("sound");
  out.refusal.seconds = refusal.Number("seconds", kShortest, kLongest);
  out.refusal.amplitude = refusal.Number("amplitude", 1, 100);
  refusal.Done();

  out.rule = root.Text("rule");
  const JsonReader next = root.Object("nextWave");
  // 0 is allowed and makes the bonus nothing.
  out.nextWaveBonusPerSecond = next.Number("bonusPerSecond", 0, 1000);
  next.Done();
  root.Done();
  return root.error();
}

}  // namespace

std::string ParseFeedbackContent(std::string_view text, std::string_view source,
                                 FeedbackContent& out) {
  return ParseContentText(text, source, out, Read);
}

// The content comes from dir/feedback.json.
FeedbackContentResult LoadFeedbackContent(const std::filesystem::path& dir) {
  return LoadContentFile<FeedbackContentResult>(dir / "feedback.json", Read);
}

}  // namespace vd
