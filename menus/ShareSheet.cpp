/*
 * Fills a panel with a subject and a text, then hands those stored strings to the clipboard or, as
 * a mailto link, to the system's URL opener. Open comes first, since copying and mailing read what
 * it stored.
 */
#include "menus/ShareSheet.h"

#include "platform/Engine.h"
#include "platform/System.h"
#include "platform/Web.h"

namespace vd {

void ShareSheet::Open(const std::string& title, const std::string& shareSubject,
                      const std::string& shareText) {
  // Stored even when a label is unset, because CopyLink and Email read these strings and not the
  // labels.
  subject = shareSubject;
  text = shareText;
  if (rt::Text* label = titleLabel.get()) label->text = title;
  if (rt::Text* label = subjectLabel.get()) label->text = subject;
  if (rt::Text* label = textLabel.get()) label->text = text;
  gameObject().SetActive(true);
}

void ShareSheet::CopyLink() {
  if (rt::System* system = engine().system()) system->SetClipboardText(text);
}

std::string ShareSheet::MailAddress(const std::string& mailSubject, const std::string& body) {
  std::string address = "mailto:?subject=";
  // Encoding keeps an & in the subject from being read as the start of the next field.
  address += rt::PercentEncode(mailSubject);
  address += "&body=";
  address += rt::PercentEncode(body);
  return address;
}

void ShareSheet::Email() {
  if (rt::System* system = engine().system()) system->OpenURL(MailAddress(subject, text));
}

void ShareSheet::Close() {
  gameObject().SetActive(false);
}

std::span<const rt::Operation> ShareSheet::Operations() const {
  static constexpr rt::Operation kOps[] = {rt::Op<&ShareSheet::CopyLink>("CopyLink"),
                                           rt::Op<&ShareSheet::Email>("Email"),
                                           rt::Op<&ShareSheet::Close>("Close")};
  return kOps;
}

}  // namespace vd
