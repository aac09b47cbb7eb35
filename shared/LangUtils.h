#pragma once

#include <QString>

// Resource texts and the interface-language choice.
//
// The built-in texts are Russian. A translation catalogue is the gettext
// catalogue po/<lang>.po (msgid = the Russian text, no context), compiled to
// ":/i18n/<lang>.qm". The programs call InstallTranslation(TranslationLanguage())
// at start: like gettext, the pack chooses the user's language from the
// environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG; first non-empty), not from
// locale.ini, which only records the language menu's choice.

// The translation of russianText (UTF-8) in the active catalogue, or the text
// itself. Safe from any thread.
QString GetRes(const char *russianText);

// The pack's choice of the user's language: the first two letters, upper-case,
// of the environment's message locale ("en_GB.UTF-8" -> "EN"); "RU" when unset,
// "C" or "POSIX".
QString TranslationLanguage();

// Activates the catalogue ":/i18n/<lang>.qm" ("EN" -> en.qm). "RU" (the
// built-in texts) or a language without a catalogue removes the active one;
// returns true when a catalogue is active afterwards.
bool InstallTranslation(const QString &lang);
// Qt's own texts (standard buttons, the platform's dialogs) in lang from the
// system's Qt translations (qtbase_<lang>.qm); English, Qt's own, needs none.
// InstallTranslation does this too. Window thread only.
bool InstallQtTranslation(const QString &lang);
// Back to the built-in Russian texts.
void RemoveTranslation();

// The per-user data folder + "/locale.ini"; creates the folder when missing.
QString GetLanguageParamsFileName();

// "RU" or "EN" from locale.ini, section "Locale", key "Lang" (case-sensitive;
// anything else or no file reads as "RU"); cached for the run after the first
// call.
QString GetLanguage();
// Writes Lang to locale.ini; the cache is left alone. Throws Exception
// "Unable to write to <path>" when the file cannot be written.
void SetLanguage(const QString &Lang);

// Empties GetLanguage's cache (tests).
void ClearLanguageCache();
