/*
 * Turns the command line into a LinhaComandoZEDA in one pass from left to right. Switches stand
 * alone, while each known option takes the argument after it as its value. Ports and networks are
 * checked and converted here, so a bad one stops the parsing with EOpcaoInvalida before any window
 * exists.
 */
#include "ui/main/OpcoesZEDA.h"

#include "app/ConfiguracaoZEDA.h"
#include "protocol/wire/Codec.h"
#include "support/Format.h"

#include <arpa/inet.h>

#include <string_view>

namespace zeda {
namespace {

bool ehOutraInstancia(std::string_view arg)
{
    return arg.size() == 2 && (arg[0] == '-' || arg[0] == '/') && (arg[1] == 'd' || arg[1] == 'D');
}

TRedeVTR1 lerRede(const std::string& texto)
{
    const auto barra = texto.find('/');
    if (barra == std::string::npos) throw EOpcaoInvalida("--network: expected ADDRESS/MASK, got \"" + texto + "\"");
    const std::string endereco = texto.substr(0, barra);
    std::string mascara = texto.substr(barra + 1);
    if (mascara.find('.') == std::string::npos) {
        std::int64_t bits = -1;
        if (!LerInteiro(mascara, bits) || bits < 0 || bits > 32) {
            throw EOpcaoInvalida("--network: bad prefix length in \"" + texto + "\"");
        }
        // Zero is handled apart because shifting a 32-bit value by 32 is undefined in C++. For 24
        // the shift is 8 and gives 0xFFFFFF00, which htonl puts in network order for IPParaTexto.
        const std::uint32_t host = bits == 0 ? 0u : (0xFFFFFFFFu << (32 - bits));
        mascara = IPParaTexto(htonl(host));
    }
    TConfiguracaoRede rede;
    if (ValidarRede(endereco, mascara, &rede) != VereditoRede::Valida) {
        throw EOpcaoInvalida("--network: \"" + texto + "\" is not a network address and mask");
    }
    const TDynArrayRedeVTR1 pares = RedesComoPares({rede});
    // One network went in, so the first pair is the one wanted.
    return pares.front();
}

}  // namespace

LinhaComandoZEDA LerLinhaComando(const std::vector<std::string>& argumentos)
{
    LinhaComandoZEDA linha;
    for (std::size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& arg = argumentos[i];
        if (ehOutraInstancia(arg)) {
            linha.OutraInstancia = true;
            continue;
        }
        // An unknown argument is skipped alone; what follows it is still examined as a possible
        // option.
        if (arg != "--settings" && arg != "--port" && arg != "--network" && arg != "--grab") continue;
        if (i + 1 >= argumentos.size()) throw EOpcaoInvalida(arg + " needs a value");
        // The next argument is taken whatever it looks like: after "--settings", a "-d" is a file
        // name, not the switch.
        const std::string& valor = argumentos[++i];
        if (arg == "--settings") {
            linha.Opcoes.ArquivoConfig = valor;
        } else if (arg == "--grab") {
            linha.Captura = valor;
        } else if (arg == "--port") {
            const ListaPortas portas = LerListaPortas(valor);
            if (!portas.Valida || portas.Portas.empty()) {
                throw EOpcaoInvalida("--port: \"" + valor + "\" is not a list of ports other than 5546 and 5548");
            }
            // Repeated --port and --network options add up, while a repeated --settings or --grab
            // replaces the earlier value.
            linha.Opcoes.PortasExtras.insert(linha.Opcoes.PortasExtras.end(), portas.Portas.begin(),
                                             portas.Portas.end());
        } else {
            linha.Opcoes.RedesExtras.push_back(lerRede(valor));
        }
    }
    return linha;
}

}  // namespace zeda
