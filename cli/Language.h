#pragma once

// The language of zeda-cli's texts. The program follows the locale as the
// windows follow their language menu: Portuguese (the system's own texts)
// when LC_ALL, LC_MESSAGES or LANG (the first one set) starts with "pt",
// English otherwise. Every line a run writes is in that one language; JSON
// and CSV keys stay English.
//
// A command writes a text as Tr("Portuguese", "English"), or, for a text the
// windows translate too (their zeda_en.ts), as Translated("Portuguese"), which
// also turns the system's messages received at run time into English. Table
// headers go through Translated when the records are written. Main thread
// only (the language is fixed at the first call).

#include <string>

namespace zeda::cli {

enum class Language { Portuguese, English };

// The language asked for by these locale variables (null when unset).
Language LanguageOfLocale(const char* lcAll, const char* lcMessages, const char* lang);

// The language of this run, from the environment.
Language CliLanguage();
bool InPortuguese();

// `portuguese` or `english`, by the language of the run.
std::string Tr(const std::string& portuguese, const std::string& english);

// In English: the windows' English text of a Portuguese one, or the CLI's
// own for the texts only it shows; a message built from a
// known pattern comes out in the English pattern with its values; a text of
// several lines is taken line by line; the text unchanged when nothing
// knows it. In Portuguese: the text unchanged.
std::string Translated(const std::string& portuguese);

}  // namespace zeda::cli
