/*
 * Turns a discovery report into the texts of one device-list row. LinhaDe drives the rest: it
 * looks up model and processor names by code, formats addresses, and stores each text in the
 * sub-item of its column. Nothing is kept between calls; the name tables are constant.
 */
#include "app/ColunasEquipamento.h"

#include "app/FormasTexto.h"
#include "support/Format.h"

namespace zeda {

std::string NomeModelo(int codigo)
{
    static const char* const nomes[] = {"", "VT-R1", "VT-R2", "VT-R3", "ORIM40", "PAXEL", "VT-Gate", "TIRSO", "Helion"};
    // The bounds must match the table: 8 is its last index. Codes outside it, negative ones
    // included, show their number, so 9 gives "Desconhecido(9)".
    if (codigo >= 0 && codigo <= 8) return nomes[codigo];
    return Format("Desconhecido(%d)", {codigo});
}

std::string NomeCPU(int codigo)
{
    static const char* const nomes[] = {"",
                                        "dsPIC30F6013A",
                                        "dsPIC33FJ256GP506",
                                        "dsPIC33FJ64GP206",
                                        "pic18F87J60",
                                        "AT91SAM9g20",
                                        "AT91SAM9g25",
                                        "OrangePi One"};
    if (codigo >= 0 && codigo <= 7) return nomes[codigo];
    return Format("Desconhecido(%d)", {codigo});
}

std::string TextoEndereco(const std::string& ip, std::uint16_t porta)
{
    return FormatarEnderecoPorta(ip, porta);
}

std::string TextoIPv4(Ipv4 endereco, bool vazioSeZero)
{
    if (endereco == 0 && vazioSeZero) return {};
    return IPParaTexto(endereco);
}

LinhaEquipamento LinhaDe(const TInfoColetorVTR1& info)
{
    LinhaEquipamento linha;
    linha.NumSerie = SerieParaTexto(info.Info.NumSerie);
    // The caption is column 0 and lives in NumSerie, so a column's sub-item is its index minus
    // one: COL_IP, 3, is element 2.
    linha.SubItens[COL_IP - 1] = TextoEndereco(info.EnderecoIP, info.Porta);
    const InfoEquipamento& id = info.Info;
    // Serial and address are already filled at this point. The other cells stay empty and Antigo
    // stays false.
    if (id.Origem != ORIGEM_APLICACAO && id.Origem != ORIGEM_BOOT_LOADER) {
        linha.SubItens[COL_TIPO - 1] = "?";
        return linha;
    }
    int modelo = id.Origem == ORIGEM_BOOT_LOADER ? 1 : id.Modelo;
    std::string versao = info.Versao;
    // The comparison needs the reported version, so it comes before the boot-loader case replaces
    // that text with "---". An empty version is not compared.
    linha.Antigo = (!versao.empty() && CompararVersao(versao, "1.00.18") < 0) || id.VersaoBootLoader == 0;
    if (id.Origem == ORIGEM_BOOT_LOADER) versao = "---";
    linha.SubItens[COL_TIPO - 1] = NomeModelo(modelo);
    linha.SubItens[COL_VERSAO - 1] = versao;
    linha.SubItens[COL_MAC - 1] = MACParaTexto(info.Rede.MAC);
    linha.SubItens[COL_VERSAO_HW - 1] = std::to_string(id.VersaoHardware);
    linha.SubItens[COL_VERSAO_BL - 1] = std::to_string(id.VersaoBootLoader);
    linha.SubItens[COL_CPU - 1] = NomeCPU(id.CPU);
    linha.SubItens[COL_SERVIDOR - 1] = TextoIPv4(info.Rede.IPServidor, true);
    linha.SubItens[COL_MASCARA - 1] = TextoIPv4(info.Rede.Mascara, false);
    linha.SubItens[COL_GATEWAY - 1] = TextoIPv4(info.Rede.Gateway, true);
    return linha;
}

}  // namespace zeda
