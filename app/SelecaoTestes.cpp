/*
 * Prepares the data behind the device selection of the tests: the merged device list, serial
 * number text, type labels, tab choices and stress test rows. MesclarSelecao drops the stored
 * direct-query mark of known devices, and EntradaParaGuardar puts it back when an entry is to be
 * saved, so the two belong together. The rest are independent lookups by model code or serial
 * number.
 */
#include "app/SelecaoTestes.h"

#include "app/ColunasEquipamento.h"
#include "protocol/wire/Codec.h"

#include <algorithm>

namespace zeda {

TListaConfigVTR1 MesclarSelecao(const TListaConfigVTR1& conhecidos, TListaConfigVTR1 armazenados)
{
    TListaConfigVTR1 lista;
    lista.reserve(conhecidos.size() + armazenados.size());
    for (const TConfiguracaoVTR1& conhecido : conhecidos) {
        TConfiguracaoVTR1 entrada;
        entrada.NumSerie = conhecido.NumSerie;
        entrada.EnderecoIP = conhecido.EnderecoIP;
        entrada.Porta = conhecido.Porta;
        entrada.ConsultarDireto = false;
        const auto armazenado = std::find_if(armazenados.begin(), armazenados.end(), [&](const TConfiguracaoVTR1& a) {
            return a.NumSerie == conhecido.NumSerie;
        });
        if (armazenado != armazenados.end()) {
            entrada.PastaLocal = armazenado->PastaLocal;
            // Removing the match keeps the loop below from listing the device twice. The list was
            // taken by value, so the caller's copy is untouched. If a serial number is repeated
            // among the known devices, a later one finds only a further stored entry, or none.
            armazenados.erase(armazenado);
        }
        lista.push_back(std::move(entrada));
    }
    for (TConfiguracaoVTR1& resto : armazenados)
        lista.push_back(std::move(resto));
    return lista;
}

TConfiguracaoVTR1 EntradaParaGuardar(const TConfiguracaoVTR1& entrada, const TListaConfigVTR1& armazenados)
{
    TConfiguracaoVTR1 guardar = entrada;
    // With no stored entry the lookup gives null and the mark stays as it came in entrada.
    if (const TConfiguracaoVTR1* armazenado = BuscarConfigPorNumSerie(armazenados, entrada.NumSerie))
        guardar.ConsultarDireto = armazenado->ConsultarDireto;
    return guardar;
}

std::optional<std::string> SerieCanonica(std::string_view texto)
{
    NumSerie serie{};
    if (!TextoParaSerie(texto, serie)) return std::nullopt;
    return SerieParaTexto(serie);
}

bool ModeloConjuntoA(int modelo)
{
    return modelo == 3 || ModeloConjuntoB(modelo);
}

bool ModeloConjuntoB(int modelo)
{
    return modelo == 4 || modelo == 5 || modelo == 7 || modelo == 8;
}

std::string RotuloTipo(int modelo)
{
    // Drops the high bit, so 0x84 is labelled as model 4.
    const int codigo = modelo & 0x7F;
    if (codigo < 1 || codigo > 8 || codigo == 6) return "?";
    return NomeModelo(codigo);
}

AbasModelo AbasDoModelo(int modelo)
{
    AbasModelo abas;
    const bool a = ModeloConjuntoA(modelo);
    // Model 3 is in set A but not in B, so it is the one model without this tab. Etc is missing
    // for 3 and 5. Model 3 thus gets Arquivos alone, 5 gets Imagem and Arquivos, and 1 gets Imagem
    // and Etc.
    abas.Imagem = !a || ModeloConjuntoB(modelo);
    abas.Etc = !a || modelo == 4 || modelo == 7 || modelo == 8;
    abas.Arquivos = a;
    return abas;
}

std::vector<LinhaStress> LinhasStress(const TListaConfigVTR1& conhecidos)
{
    std::vector<LinhaStress> linhas;
    linhas.reserve(conhecidos.size());
    for (const TConfiguracaoVTR1& c : conhecidos)
        linhas.push_back({c.NumSerie, TextoEndereco(c.EnderecoIP, c.Porta), std::string(), std::string()});
    return linhas;
}

}  // namespace zeda
