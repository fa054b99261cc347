#pragma once

// How the console runs this time: the settings file, discovery ports and
// networks added for this run only, the language folder and the system
// locale, the intervals of the list's timers and the pauses of the device
// actions. main fills it from the command line; GUI tests and the screenshot
// tool fill it directly.
//
// Plain values; the parser runs on the main thread before the window exists.

#include "protocol/TComunicadorVTR1.h"

#include <QString>

#include <stdexcept>
#include <string>
#include <vector>

namespace zeda {

struct OpcoesZEDA {
    // The settings file read and written by the window; empty means
    // CaminhoConfigZEDA().
    std::string ArquivoConfig;
    // Searched besides the settings' ports and networks, never written to the
    // settings file.
    TDynArrayPorts PortasExtras;
    TDynArrayRedeVTR1 RedesExtras;
    // Folder searched for the language file (then its parent); empty means the
    // executable's folder.
    QString PastaIdioma;
    // The system's locale name ("pt_BR" keeps the windows in Portuguese);
    // empty means QLocale::system().
    QString Localidade;
    // Ageing of rows while monitoring, and retries of the port-in-use view.
    int IntervaloEnvelhecimentoMs = 2000;
    int IntervaloNovaTentativaMs = 1000;
    // Pauses of the device actions that give a device time to restart: after
    // invoking its boot loader (before the Reload), after ending its boot
    // loader or a full reset's routines, and before the Reload that follows
    // the boot-loader reset.
    int PausaBootLoaderMs = 1000;
    int PausaReinicioMs = 2000;
    int PausaRecarregarMs = 500;
};

// What the command line asks for besides the window's options.
struct LinhaComandoZEDA {
    OpcoesZEDA Opcoes;
    bool OutraInstancia = false;  // -d, /d, -D or /D
    std::string Captura;          // --grab FILE: render the window after the first reload and end
};

class EOpcaoInvalida : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the arguments after the program name: -d, /d, -D, /D, --settings
// FILE, --port P (also "P,Q"), --network A.B.C.D/N (prefix length or dotted
// mask), --grab FILE. Other arguments are ignored; a bad value of a known
// option throws EOpcaoInvalida.
LinhaComandoZEDA LerLinhaComando(const std::vector<std::string>& argumentos);

}  // namespace zeda
