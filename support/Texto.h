#pragma once

// Small text routines shared by the settings, the logs and the device pages.
//
// Reentrant, no state: any thread.

#include "support/DataHora.h"

#include <string>
#include <string_view>

namespace zeda {

// Cuts the first token off `texto` at `separador` and returns it without
// quotes (TirarAspas). A token that starts with a double quote runs to the
// closing quote, so separators inside the quotes do not end it; an unclosed
// quote falls back to the first separator. Without a separator the whole text
// is the token and `texto` becomes empty.
std::string ProximoToken(std::string& texto, std::string_view separador);

// A text of 0 or 1 characters is returned as is; one that starts with a double
// quote loses its first and last characters; any other is trimmed of leading
// and trailing blanks and control characters (bytes up to 32).
std::string TirarAspas(std::string_view texto);

// "yyyy-mm-dd hh:nn:ss", or an empty text for the zero value.
std::string FormatarDataHora(const DataHora& valor);

// Folds accented Latin-1 letters to their plain ASCII letter byte by byte;
// every byte still >= 128 becomes "?". Input and output are Latin-1 bytes.
std::string RemoverAcentos(std::string_view latin1);

// Conversions between UTF-8 (the program's own text) and Latin-1 (files and
// device texts). Characters outside Latin-1, and bytes that are not valid
// UTF-8, become "?".
std::string Utf8ParaLatin1(std::string_view utf8);
std::string Latin1ParaUtf8(std::string_view latin1);

// One CSV cell: the text as it is, or quoted (inner quotes doubled) when it
// holds a comma, a quote or a line break.
std::string CelulaCsv(std::string_view texto);

}  // namespace zeda
