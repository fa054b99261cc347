// The main window's list against a large simulated fleet: every device that
// answers is listed after every Reload, none lost in the burst of answers.

#include "BancadaPrincipal.h"

#include "app/ColunasEquipamento.h"
#include "ui/main/TListaEquipamentos.h"

#include <set>

namespace zeda::gui {
namespace {

constexpr int DISPOSITIVOS = 1000;
constexpr int RECARGAS = 10;

// The devices' addresses on 10.251.0.0/16: from .0.2 on, skipping .0 and .255.
std::vector<std::string> enderecos()
{
    std::vector<std::string> saida;
    for (int host = 2; static_cast<int>(saida.size()) < DISPOSITIVOS; ++host) {
        if ((host & 0xFF) == 0 || (host & 0xFF) == 0xFF) continue;
        saida.push_back("10.251." + std::to_string(host >> 8) + "." + std::to_string(host & 0xFF));
    }
    return saida;
}

class FrotaGrande : public BancadaPrincipal {
protected:
    // A namespace of its own holding every device address, behind the veth
    // link as on a technician's device network.
    static void SetUpTestSuite()
    {
        std::vector<std::string> cidrs;
        for (const std::string& e : enderecos())
            cidrs.push_back(e + "/16");
        s_rede = new e2e::DeviceNamespace("10.251.0.1/16", cidrs);
    }

    void SetUp() override
    {
        m_frota = std::make_unique<e2e::SimulatedFleet>(
            std::vector<std::string>{},
            std::vector<std::string>{"--fleet", std::to_string(DISPOSITIVOS), "--subnet", "10.251.0.0/16", "--seed",
                                     "3"},
            s_rede);
    }

    std::set<QString> listados()
    {
        auto* lista = c<TListaEquipamentos>("lstEquipamentos");
        std::set<QString> saida;
        for (int i = 0; i < lista->quantidade(); ++i)
            saida.insert(lista->linha(i)->text(COL_IP));
        return saida;
    }
};

TEST_F(FrotaGrande, EveryDeviceListedAfterEveryReload)
{
    abrir();
    std::set<QString> todos;
    for (const std::string& e : enderecos())
        todos.insert(QString::fromStdString(e));
    for (int recarga = 1; recarga <= RECARGAS; ++recarga) {
        if (recarga > 1) recarregarEEsperar();
        const std::set<QString> vistos = listados();
        std::vector<QString> faltando;
        for (const QString& e : todos) {
            if (!vistos.count(e)) faltando.push_back(e);
        }
        EXPECT_TRUE(faltando.empty()) << "Reload " << recarga << ": " << faltando.size() << " of " << DISPOSITIVOS
                                      << " missing, the first " << faltando.front().toStdString();
        EXPECT_EQ(vistos.size(), todos.size()) << "Reload " << recarga;
    }
}

}  // namespace
}  // namespace zeda::gui
