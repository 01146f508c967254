#pragma once
// The desktop's stand-in for a phone's share chooser: a panel with its title, the subject and
// the text to share, offering to copy the text or to write an e-mail with them.
#include <span>
#include <string>

#include "platform/Object.h"
#include "platform/UI.h"

namespace vd {

class ShareSheet : public rt::Behaviour {
 public:
  rt::Ref<rt::Text> titleLabel;
  rt::Ref<rt::Text> subjectLabel;
  rt::Ref<rt::Text> textLabel;
  std::string subject;
  std::string text;

  // Shows the panel (this behaviour's object) with these texts.
  void Open(const std::string& title, const std::string& shareSubject,
            const std::string& shareText);
  // The text onto the desktop's clipboard.
  void CopyLink();
  // The desktop's mail program with the subject and the text as the body.
  void Email();
  void Close();

  // "mailto:?subject=...&body=...", both percent-encoded.
  static std::string MailAddress(const std::string& subject, const std::string& body);

  std::span<const rt::Operation> Operations() const override;
};

}  // namespace vd
