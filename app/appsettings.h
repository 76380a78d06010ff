#pragma once

// The settings file in the working directory and its keys. Each access opens the file anew
// (QSettings on fileName in INI format); the change reaches the disk when that object goes.
namespace appsettings {
inline constexpr char fileName[] = "setting.ini";
inline constexpr char baudRateKey[] = "globalSetting/baudRate";
inline constexpr char autoSaveDirKey[] = "globalSetting/autoSaveDir";
inline constexpr char manualFileSavePathKey[] = "globalSetting/manualFileSavePath";
// "zh" or "en", read once at start before the window is built.
inline constexpr char languageKey[] = "globalSetting/language";
inline constexpr char autoReconnectKey[] = "globalSetting/autoReconnect";
} // namespace appsettings
