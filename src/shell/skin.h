// The screen skin: background picture and hover buttons read from a skin folder
// (the graphic folder + the screen's skin name + "/"): "MAIN.jpg", "1u.bmp", "2u.bmp", ... (sizes), "1f.bmp", ...
// (highlights) and "pic.ini" (places, section "xy", keys "1l", "1t", ...).
#pragma once

#include <QString>

namespace zumirel {

class Screen;
class ListedFolder;
struct SkinFiles;

QString skinFolder(const Screen& screen);

// The skin of `screen`: its background, its buttons counted and placed. `files` are the
// skin folder's files read before (readSkinFiles, skin_files.h), else they are read here.
void loadScreenSkin(Screen& screen);
void loadScreenSkin(Screen& screen, const SkinFiles& files);
void countSkinButtons(Screen& screen, const ListedFolder& listed);
void placeSkinButtons(Screen& screen, const SkinFiles& files);
// Takes every skin button's highlight off.
void clearSkinHighlights(Screen& screen);
// Puts the skin buttons over the screen's other controls.
void raiseSkinButtons(Screen& screen);

// The value of a key of an INI file, or an empty text.
QString readIniString(const QString& section, const QString& key, const QString& file);

// The common hover handler: clears every highlight, then shows button `index`'s
// highlight picture; the button takes that picture's size. A screen without a skin
// shows nothing.
void highlightSkinButton(Screen& screen, int index);

}  // namespace zumirel
