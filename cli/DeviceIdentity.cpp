#include "cli/DeviceIdentity.h"

#include "app/ColunasEquipamento.h"
#include "cli/Session.h"
#include "protocol/TConectorBootLoader.h"
#include "protocol/TConectorVTR1.h"

#include <memory>

namespace zeda::cli {

DeviceIdentity IdentifyDevice(const GlobalOptions& opts, const DeviceAddress& addr)
{
    // Not Connect: its password check synchronises, which a boot loader never
    // answers, and the clear commands below need no key.
    NoteDevice(addr);
    OpenCommunicator(opts);
    auto c = std::make_unique<TConectorVTR1>(addr.ip, addr.port);
    if (opts.timeoutMs > 0) c->DefinirTimeout(opts.timeoutMs);
    c->Iniciar();
    DeviceIdentity id;
    std::string applicationError;
    try {
        // Clear commands: they need no key, so a protected device answers too.
        id.version = c->LerVersao();
        id.serial = c->LerNumSerie();
        id.model = c->LerInformacoes().Modelo;
        id.modelName = NomeModelo(id.model);
        return id;
    } catch (const EComunicadorVTR1& e) {
        applicationError = e.what();
    }
    try {
        // The boot loader's record names the real model, where the device
        // list shows every boot loader as a VT-R1: the family decides the
        // firmware path, so the record's model is the one to trust.
        const InfoEquipamento info = c->BootLoader().LerInformacoesBootLoader();
        id.version.clear();
        id.serial = SerieParaTexto(info.NumSerie);
        id.model = info.Modelo;
        id.modelName = NomeModelo(id.model);
        id.bootLoader = true;
        return id;
    } catch (const EComunicadorVTR1&) {
    }
    throw EComunicadorVTR1(applicationError);
}

std::string DescribeDevice(const DeviceIdentity& id)
{
    return id.serial + " (" + id.modelName + ", " + (id.bootLoader ? std::string("boot loader") : id.version) + ")";
}

}  // namespace zeda::cli
