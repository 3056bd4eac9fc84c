// Message boxes. Every message of the programs goes through msgBox, so that tests can
// read and answer them while the programs show real dialogs.
#pragma once

#include <QString>

#include <functional>

namespace zumirel::platform {

enum class MsgButtons { Ok, YesNo };
enum class MsgIcon { None, Error, Question, Warning, Information };
enum class MsgAnswer { Ok, Yes, No };

struct MsgBoxRequest {
  QString text;
  QString title;
  MsgButtons buttons = MsgButtons::Ok;
  MsgIcon icon = MsgIcon::None;
};

// Shows a modal message box and returns the button pressed.
MsgAnswer msgBox(const QString& text, const QString& title, MsgButtons buttons = MsgButtons::Ok,
                 MsgIcon icon = MsgIcon::None);

// Replaces the dialog by `handler` (tests); an empty handler brings the dialog back.
using MsgBoxHandler = std::function<MsgAnswer(const MsgBoxRequest&)>;
void setMsgBoxHandler(MsgBoxHandler handler);

}  // namespace zumirel::platform
