#pragma once

// What the tests window's key box does with a device's key: tells whether the
// device answers under the factory key, under the key of the process-wide
// password (SenhaEquipamento) or under neither, and protects or unprotects it.
//
// Also which devices the window may restart.
//
// The operations run on the caller's thread over the caller's started
// connector and block it for the round trips (a probe of a device that
// answers neither key takes about two short reads and two reads with a
// 5-second budget). The predicates may be called from any thread.

#include "protocol/wire/Cipher.h"

#include <optional>
#include <string>
#include <string_view>

namespace zeda {

class TConectorVTR1;

// Whether the device can be protected at all: not model 3, not model 1 below
// firmware "1.00.30" (the version compared as plain text). `modelo` may
// carry the high bit.
bool ChaveSuportada(int modelo, std::string_view versao);

enum class ResultadoSonda {
    ChavePadrao,  // the device answers under the factory key
    ChaveSenha,   // it answers under the key of the password given
    OutraChave,   // neither
};

// Tries the serial read and the read of the version by serial, twice: under
// the factory key with a 200 ms budget, then (when `chaveSenha` is given)
// under that key with 5000 ms. The connector's budget is put back afterwards;
// it keeps the key it was given last. Failures only decide the result.
ResultadoSonda SondarChave(TConectorVTR1& conector, const std::optional<Chave>& chaveSenha);

// Protects the device with the key of `senhaUtf8` (Windows-1252 bytes,
// ESenhaInvalida before anything is sent), or with an empty password takes
// the protection off: AlterarChave, a check that the device answers (its
// outcome decides nothing), then ConfirmarChave. Protecting makes the
// password the process-wide SenhaEquipamento before the confirmation. A
// failure throws EComunicadorVTR1 "Erro ao tentar alterar chave: NÃO foi
// trocada: " + the reason, and the remaining steps are skipped.
void TrocarChaveEquipamento(TConectorVTR1& conector, std::string_view senhaUtf8);

// Whether the device restarts on request from the tests window: models 4, 5,
// 7 and 8 from firmware "1.00.37h0".
bool PodeReiniciarEquipamento(int modelo, std::string_view versao);

}  // namespace zeda
