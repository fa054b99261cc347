#pragma once

// Process-wide state of the driver routines: the driver log "ZEDAlog.log" and
// the device password the user entered last, from which a connection that
// fails derives its fallback key. Also the conversion of the password to the
// 8-bit text the devices hash.
//
// Every function may be called from any thread.

#include "protocol/wire/Cipher.h"
#include "support/TLog.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zeda {

// ---------------------------------------------------------------- driver log

// The driver log, created on first use: CaminhoLogs("ZEDAlog.log"), one file a
// day, each line stamped with date and time. It lives until the process ends,
// which writes out every line still queued.
TLogArquivo& LogDriver();

// Writes one line to the driver log, creating it first if needed.
void RegistrarDriver(std::string_view linha);

// ---------------------------------------------------------------- Windows-1252

// Converts UTF-8 to Windows-1252: Latin-1 plus the characters the code page
// puts at 0x80-0x9F ("€", "œ", "…" and so on). Returns false, with `saida`
// unspecified, for a text that is not valid UTF-8 or holds a character the
// code page lacks; `recusado` then receives that character as UTF-8 (empty for
// invalid UTF-8).
bool Utf8ParaWindows1252(std::string_view utf8, std::string& saida, std::string* recusado = nullptr);
// The other way: every byte is a character of the code page (the five bytes
// it leaves undefined stand for the control characters of the same number).
std::string Windows1252ParaUtf8(std::string_view bytes);

// ---------------------------------------------------------------- device password

// A password that cannot be turned into a key; the message is Portuguese and
// meant for the user as it stands.
class ESenhaInvalida : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The device key for a password held as UTF-8: DerivarChave over its
// Windows-1252 bytes, so a password typed here gives the key the devices
// derive from the same characters. Throws ESenhaInvalida for a character
// outside Windows-1252.
Chave DerivarChaveSenha(std::string_view senhaUtf8);

// The password the user entered last (UTF-8); empty when none.
std::string SenhaEquipamento();
// Replaces it; an empty text clears it. Throws ESenhaInvalida, keeping the
// previous password, for a text DerivarChaveSenha refuses.
void DefinirSenhaEquipamento(std::string_view senhaUtf8);
// The fallback key of a failed exchange: the key of SenhaEquipamento, none
// while it is empty.
std::optional<Chave> ChaveSenhaEquipamento();

}  // namespace zeda
