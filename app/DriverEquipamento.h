#pragma once

// The driver routines: handle one device outside any window. Send it into its
// boot loader and wait until the boot loader answers, bring it back into its
// application, blank and restore its server address, restore its saved
// configurations from its ZEDAcfg file and send it a file by TFTP. They share
// one process-wide connector and one TFTP client, write every step to the
// driver log and retry with fixed counts and pauses.
//
// Threads: any one thread at a time. The routines share the driver connector
// and the TFTP client without a lock, so the firmware worker and the main
// window's actions take turns. DefinirRelogioDriver, DefinirPortaTFTP and
// OuvirRegistroDriver are set-up calls made before the routines run.

#include "app/ArquivoConfigEquipamento.h"
#include "app/ClienteTftp.h"
#include "app/TThreadTerminavel.h"
#include "protocol/Relogio.h"
#include "protocol/TConectorVTR1.h"
#include "protocol/wire/Cipher.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zeda {

// ---------------------------------------------------------------- clock and log

// The clock of the routines' pauses and of the firmware worker's; null puts
// the system clock back. Tests give the in-memory network's virtual clock, so
// a pause also delivers what the network has in flight.
void DefinirRelogioDriver(std::shared_ptr<IRelogio> relogio);
IRelogio& RelogioDriver();
// Pauses the calling thread on that clock.
void PausaDriver(int ms);

// Writes one line to the driver log and hands it to the listener, when there
// is one (the command line shows the lines as they come).
void RegistrarRotina(std::string_view linha);
// Every line RegistrarRotina writes from now on also goes to `ouvinte`, on
// the routine's thread; an empty function removes it.
void OuvirRegistroDriver(std::function<void(const std::string& linha)> ouvinte);

// ---------------------------------------------------------------- fallback key

// The fallback key rule for one connector: when an exchange fails and the user
// has entered a device password, the connector gets the key derived from it
// before the next attempt. The connector drops a private key when it stops, so
// the key given is kept here and given again each time the connector starts.
//
// Any thread.
class ChaveReserva {
public:
    // Applies the rule to a started connector: true when a password is set
    // and its key was given.
    bool Aplicar(TConectorVTR1& conector);
    // Starts the connector and gives it the key kept, if any.
    void Iniciar(TConectorVTR1& conector) const;
    void Esquecer();
    bool TemChave() const;

private:
    mutable std::mutex m_lock;
    std::optional<Chave> m_chave;
};

// ---------------------------------------------------------------- process-wide objects

// The driver connector: created on first use with EsvaziarFila false (no
// background worker), alive until the process ends.
TConectorVTR1& ConectorDriver();
// Creates it if needed and points it (and its capture) at the device. A
// device other than the last one prepared starts with the default key again:
// a password key found for one device says nothing of the next.
void PrepararConectorDriver(const std::string& ip, std::uint16_t porta);
// Starts and stops the driver connector; starting gives it its fallback key.
void IniciarConectorDriver();
void FinalizarConectorDriver();
// Applies the fallback key rule to the driver connector.
bool AplicarChaveReservaDriver();

// The driver's TFTP client: 512-byte blocks, port 69 unless changed.
ClienteTftp& TFTPDriver();
// The port of the boot loaders' TFTP server (tests point it at a server on
// another port).
void DefinirPortaTFTP(std::uint16_t porta);

// Receives the bytes sent so far during EnviarArquivoTFTP.
using ReceptorProgressoTFTP = std::function<void(std::uint64_t bytes)>;
// Registers who receives the TFTP progress and which worker may stop the
// transfer (its DeveParar is polled during it); empty / null = nobody.
void RegistrarProgressoTFTP(ReceptorProgressoTFTP receptor, const TThreadTerminavel* trabalhador);

// ---------------------------------------------------------------- routines

// LerVersao on the driver connector; true when the application answered.
bool TentarLerVersao();

// Waits up to `limiteMs` for the boot loader of the driver connector's device:
// the "$$$" probe of the TFTP boot loaders for the TFTP family, the
// boot-loader information request for the others.
bool AguardarRespostaBootLoader(int limiteMs, bool familiaTFTP);

// Makes the device restart into its boot loader and waits until the boot
// loader answers (3 cycles). True when it did; failures go to the log only.
bool InvocarBootLoader(const std::string& ip, std::uint16_t porta, bool familiaTFTP);

// Blanks the device's server entry 0 (IP 0.0.0.0, MAC all zero): up to 10
// attempts with the fallback key rule and 50 ms between them, fewer when the
// worker must stop. Re-raises the tenth failure. Unless `jaIniciado`, starts
// the driver connector for the call and stops it afterwards.
void AlterarIpServidor(const std::string& numSerie, const std::string& ip, std::uint16_t porta,
                       const TThreadTerminavel* trabalhador, bool jaIniciado);

// Reads the device's configuration file, blanks its server entry and, unless
// `somenteIP`, writes each saved configuration twice (the default as the
// permanent value, then the current value until restart). The driver
// connector must be started. Re-raises the first failed write, after logging
// it. Returns the file's IP data.
DadosIP LerArquivoIni(const std::string& caminho, const std::string& numSerie, bool somenteIP);

// Restores the device from its ZEDAcfg file and puts its saved server back,
// the whole of it up to `tentativas` times. The server goes back even when a
// configuration write failed. True on success; failures go to the log only.
bool RestaurarConfiguracoes(int tentativas, const std::string& ip, std::uint16_t porta, bool somenteIP,
                            const std::string& numSerie);

struct ResultadoReset {
    bool Sucesso = false;
    std::string Versao;  // the application's version once it answered
};

// Brings the device from its boot loader back into its application: up to 3
// cycles of six end commands and 20 version polls 50 ms apart, fewer when the
// worker must stop. Failures go to the log only.
ResultadoReset ResetarEquipamento(const std::string& ip, std::uint16_t porta, const TThreadTerminavel* trabalhador);

// TFTP write of the file to the device's boot loader, under the local path as
// the remote name. Throws ETftp.
void EnviarArquivoTFTP(const std::string& ip, const std::string& arquivo);

}  // namespace zeda
