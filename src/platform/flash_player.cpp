#include "platform/flash_player.h"

#include "platform/paths.h"

#include <QLibrary>

namespace zumirel::platform {

namespace {

FlashPlayerFactory& installedFactory() {
  static FlashPlayerFactory factory;
  return factory;
}

QString& moduleFolder() {
  static QString folder;
  return folder;
}

// The one entry point of the player module.
using CreateFunction = FlashPlayer* (*)(QWidget* parent, const QString& runtimeFolder);

}  // namespace

void setFlashPlayerFactory(FlashPlayerFactory factory) { installedFactory() = std::move(factory); }

bool flashPlayerReplaced() { return bool(installedFactory()); }

void setFlashModuleFolder(const QString& folder) { moduleFolder() = folder; }

// Qt Quick draws in software; the engine runs WebAssembly through its baseline compiler
// only, compiling each function of the Flash runtime when it is first called (most of the
// runtime is never called by a game: this alone takes about 65 MiB off a playing game), and
// plays sound inside its own process. (The engine splits its V8 flags at commas.)
void useLightEngineSettings() {
  if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            "--js-flags=--liftoff-only,--wasm-lazy-compilation --disable-features=AudioServiceOutOfProcess");
}

std::unique_ptr<FlashPlayer> createFlashPlayer(QWidget* parent, QString* why) {
  if (installedFactory()) return installedFactory()(parent);
  const QString folder = moduleFolder().isEmpty() ? programFolder() : withTrailingSeparator(moduleFolder());
  static QLibrary module;
  if (!module.isLoaded()) {
    module.setFileName(folder + QStringLiteral("libzumirel-flash.so"));
    if (!module.load()) {
      if (why) *why = module.errorString();
      return nullptr;
    }
  }
  auto create = reinterpret_cast<CreateFunction>(module.resolve("zumirel_create_flash_player"));
  if (!create) {
    if (why) *why = module.errorString();
    return nullptr;
  }
  return std::unique_ptr<FlashPlayer>(create(parent, folder + QStringLiteral("ruffle/")));
}

}  // namespace zumirel::platform
