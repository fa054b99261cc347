// The firmware worker's reading and saving of the device's state: its network
// data, its numbered configurations (the ZEDAcfg file) and the fingerprint
// capture status compared before and after the update.

#include "app/TThreadAtualizacao.h"

#include "app/CodigosAtualizacao.h"
#include "support/Format.h"

#include <string>
#include <vector>

namespace zeda {

namespace {

constexpr int kTentativasStatus = 3;
constexpr int kTentativasLeitura = 4;
// Models whose configurations beyond 16 are not saved.
bool semConfiguracoesExtras(std::uint8_t modelo)
{
    return modelo == 4 || modelo == 5 || modelo == 7 || modelo == 8;
}

}  // namespace

void TThreadAtualizacao::GuardarConfigIP()
{
    iniciar();
    ConfigIP config;
    try {
        config = m_conector->LerConfigIP();
    } catch (...) {
        parar();
        throw;
    }
    parar();
    m_dadosIP.MAC = config.MAC;
    m_dadosIP.IP = config.IP;
    m_dadosIP.Mascara = config.Mascara;
    m_dadosIP.MACServidor = config.MACServidor;
    m_dadosIP.IPServidor = config.IPServidor;
    m_configIPGuardada = true;
    RegistrarRotina("-- guardou config. IP (servidor = " + IPParaTexto(config.IPServidor) + ")");
    manterServidorDoArquivo();
}

void TThreadAtualizacao::manterServidorDoArquivo()
{
    // A run that ended without giving the server back leaves 0.0.0.0 on the
    // device; saving that would overwrite the last good server in the file,
    // and nothing could bring it back.
    if (m_dadosIP.IPServidor != 0) return;
    const std::string caminho = CaminhoArquivoConfigEquipamento(m_parametros.NumSerie);
    try {
        const ConteudoConfigEquipamento arquivo = LerArquivoConfigEquipamento(caminho);
        if (arquivo.Dados.IPServidor == 0) return;
        m_dadosIP.IPServidor = arquivo.Dados.IPServidor;
        m_dadosIP.MACServidor = arquivo.Dados.MACServidor;
        RegistrarRotina("-- servidor 0.0.0.0 no equipamento: mantido o do arquivo (servidor = " +
                        IPParaTexto(m_dadosIP.IPServidor) + ")");
    } catch (const std::exception& e) {
        RegistrarRotina(std::string("-- arquivo ilegível, servidor 0.0.0.0 mantido: ") + e.what());
    }
}

std::uint16_t TThreadAtualizacao::LerStatusCaptura()
{
    iniciar();
    std::uint16_t status = 0;
    for (int tentativa = 0; tentativa < kTentativasStatus && !DeveParar(); ++tentativa) {
        try {
            m_versao = m_conector->Versao();
            status = m_conector->LerStatus(4, 0) & MascaraStatusCaptura(m_versao);
            break;
        } catch (const EComunicadorVTR1&) {
            // A protected device answers the next attempt under the password's
            // key; without it the readers would look broken.
            m_chave.Aplicar(*m_conector);
        }
    }
    parar();
    return status;
}

bool TThreadAtualizacao::capturaOK() const
{
    return StatusCapturaOK(m_parametros.FamiliaTFTP, m_parametros.FamiliaArquivos, m_versao, m_capturaAntes,
                           m_capturaDepois);
}

bool TThreadAtualizacao::SalvarConfiguracoes(int tentativas, bool somenteIP)
{
    iniciar();
    bool salvou = false;
    int restantes = tentativas;
    while (!DeveParar() && restantes > 0) {
        const std::string caminho = CaminhoArquivoConfigEquipamento(m_parametros.NumSerie);
        try {
            GravarArquivoIni(caminho, somenteIP);
            RegistrarRotina("== SalvarConfiguracoes: Ok");
            salvou = true;
            break;
        } catch (const std::exception&) {
            m_chave.Aplicar(*m_conector);
            --restantes;
            RegistrarRotina(std::string("== SalvarConfiguracoes: ") + Format("ERRO: mais %d tentativas", {restantes}));
            etapa(ETAPA_SALVAR_CONFIGURACOES, ESTADO_EXECUTANDO, "Tentativa - " + std::to_string(restantes));
        }
    }
    parar();
    return salvou;
}

void TThreadAtualizacao::GravarArquivoIni(const std::string& caminho, bool somenteIP)
{
    RegistrarRotina("-- arquivo: " + caminho);
    std::vector<ConfiguracaoSalva> configuracoes;
    if (!somenteIP) {
        int numero = 0;
        int restantes = kTentativasLeitura;
        while (!DeveParar() && numero < 0xFFFF) {
            ++numero;
            try {
                const ValorConfiguracao valor = m_conector->LerConfiguracao(static_cast<std::uint16_t>(numero));
                configuracoes.push_back({valor.Valor, valor.Padrao});
                restantes = kTentativasLeitura;
            } catch (const EComunicadorVTR1& e) {
                // The device has no configuration with this number: the list ends.
                if (std::string_view(e.what()).starts_with("Status 1")) break;
                if (--restantes == 0) throw;
                RegistrarRotina(Format("-- LerConfiguracao(%d): ", {numero}) +
                                Format("ERRO - tent=%d: %s", {restantes, e.what()}));
                --numero;
                continue;
            }
            if (numero > 16 && semConfiguracoesExtras(m_conector->ModeloEquipamento())) break;
        }
    }
    // Written in one go at the end, so a failed save leaves the previous file
    // whole for a later restore.
    GravarArquivoConfigEquipamento(caminho, m_dadosIP, configuracoes);
}

}  // namespace zeda
