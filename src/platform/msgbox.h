// Message boxes. Every message of the programs goes through msgBox, so that tests can
// read and answer them while the programs show real dialogs.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;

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

// The dialog msgBox shows for `request`, not yet shown. It is laid out right to left when
// its text or title speaks Arabic or its standard buttons do.
std::unique_ptr<QMessageBox> makeMsgBox(const MsgBoxRequest& request);

// Makes the standard buttons of the message boxes (Yes, No, OK) speak Arabic: installs
// Qt's own Arabic translations, qtbase_ar.qm from `folder` (Qt's translations folder when
// empty), in the running application. Returns false when they cannot be loaded: the
// buttons then stay as they were (English at start) and the boxes work as before. The
// application's own layout direction stays as it was: only the message boxes turn right
// to left.
bool loadArabicStandardButtons(const QString& folder = {});
// Whether loadArabicStandardButtons installed the Arabic buttons (and they are still in).
bool standardButtonsSpeakArabic();
// Takes the Arabic buttons out again (tests).
void unloadArabicStandardButtons();

// Replaces the dialog by `handler` (tests); an empty handler brings the dialog back.
using MsgBoxHandler = std::function<MsgAnswer(const MsgBoxRequest&)>;
void setMsgBoxHandler(MsgBoxHandler handler);

}  // namespace zumirel::platform
