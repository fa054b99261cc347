/*
 * Queues received datagrams behind a mutex and turns one at a time into a TNotificacaoVTR1.
 * ConverterNotificacao picks the layout by r.Codigo, reads the payload through the datagram's own
 * read position, leaves the card and template layouts to local helpers and copies the sender's IP
 * last. Reads move that position, so their order is the wire format and can't be rearranged.
 */
#include "protocol/TNotificacaoVTR1.h"

#include <array>

#include "support/Format.h"

namespace zeda {

void TFilaNotificacoes::Adicionar(RespostaPtr r)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_itens.push_back(std::move(r));
}

RespostaPtr TFilaNotificacoes::Retirar()
{
    // The empty check and the removal share one lock, so two threads can't both take the last
    // item.
    std::lock_guard<std::mutex> g(m_lock);
    if (m_itens.empty()) return nullptr;
    RespostaPtr r = std::move(m_itens.front());
    m_itens.pop_front();
    return r;
}

std::size_t TFilaNotificacoes::Tamanho() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_itens.size();
}

void TFilaNotificacoes::Limpar()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_itens.clear();
}

std::uint8_t TipoLeitorDe(std::uint16_t codigo, const std::function<int()>& modelo)
{
    switch (codigo) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        return static_cast<std::uint8_t>(codigo);
    case 10:
        return 9;
    case 11:
        return 10;
    case 17:
        return 11;
    case 6:
    case 7:
    case 20: {
        const int m = modelo ? modelo() : 0;
        if (m != 4 && m != 5 && m != 7 && m != 8) return 0;
        // Code 6 gives 7, 7 gives 8 and 20 gives 12, so code 20 on model 7 is kind 12 but on model
        // 3 is kind 0.
        return codigo == 6 ? 7 : codigo == 7 ? 8 : 12;
    }
    default:
        return 0;
    }
}

namespace {

std::string texto(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

// Reader code 5 sends a sub-reader character (1 to 4) before the digits.
bool separarSubleitor(const std::string& t, int& subleitor, std::string& digitos)
{
    // Walks back over the trailing digits until i is the index of the first one. The bytes 0x02
    // '1' '2' '3' stop at i = 1, giving sub-reader 2 and digits "123".
    std::size_t i = t.size();
    while (i > 0 && t[i - 1] >= '0' && t[i - 1] <= '9')
        --i;
    // Fails when the text doesn't end in a digit, or is all digits with no sub-reader before them.
    if (i == t.size() || i == 0) return false;
    const auto c = static_cast<unsigned char>(t[i - 1]);
    // The raw values 1 to 4 are meant, not the characters '1' to '4', which the loop has already
    // taken as digits.
    if (c < 1 || c > 4) return false;
    subleitor = c;
    digitos = t.substr(i);
    return true;
}

NotificacaoPtr cartaoAntigo(TRespostaVTR1& r, const std::function<std::string()>& versao,
                            const std::function<int()>& modelo)
{
    auto n = std::make_unique<TNotificacaoVTR1>();
    n->Tipo = NOTIF_CARTAO;
    int leitor = r.LerU16();
    const std::uint16_t codigo = r.LerU16();
    // Old firmware already counts these readers from 1.
    const bool contaDeUm = (codigo == 2 || codigo == 3 || codigo == 5) && CompararVersao(versao(), "1.00.34i") <= 0;
    // Reader 0 on the wire becomes 1 unless the firmware already counts from 1. The order of the
    // test above calls versao() only for codes 2, 3 and 5.
    if (!contaDeUm) ++leitor;
    n->Leitor = leitor;
    n->TipoLeitor = TipoLeitorDe(codigo, modelo);
    const std::uint16_t forma = r.LerU16();
    // Read and dropped to bring the position to the content; without it the next fields would
    // start two bytes early.
    r.LerU16();
    if (forma == 1) {
        n->StatusLeitura = 0;
        n->Texto = r.LerTexto();
        if (codigo == 5) {
            int subleitor = 0;
            std::string digitos;
            if (!separarSubleitor(n->Texto, subleitor, digitos)) return nullptr;
            // Packs both numbers into one: reader 2 with sub-reader 3 becomes 203.
            n->Leitor = static_cast<std::uint16_t>(leitor * 100 + subleitor);
            n->Texto = digitos;
        }
    } else if (forma == 2) {
        const std::uint16_t estado = r.LerU16();
        if (estado == 1) {
            n->Codigo16 = r.LerU16();
            // Sent as 16 bits but only the low byte is kept, so 0x01A5 becomes 0xA5.
            n->Codigo8 = static_cast<std::uint8_t>(r.LerU16() & 0xFF);
            n->BytesCartao = r.LerVetorBytes(4);
            n->StatusLeitura = 1;
            const std::uint16_t blocos = r.LerU16();
            const std::uint16_t valor = r.LerU16();
            // The blocks are 16 bytes each, as many as the payload still holds:
            // one read, never a pass per announced block (up to 65535).
            n->Texto += texto(r.LerBytes(std::size_t{blocos} * 16));
            if (blocos > 0) n->Valor = valor;
        } else if (estado == 2) {
            n->StatusLeitura = 2;
        } else {
            n->StatusLeitura = 3;
            n->Texto = r.LerTexto();
        }
    }
    r.Rebobinar();
    return n;
}

NotificacaoPtr cartaoNovo(TRespostaVTR1& r, const std::function<int()>& modelo)
{
    auto n = std::make_unique<TNotificacaoVTR1>();
    n->Tipo = NOTIF_CARTAO;
    n->Leitor = r.LerU16() + 1;
    n->TipoLeitor = TipoLeitorDe(r.LerU16(), modelo);
    n->StatusLeitura = 1;
    if (r.LerU8() == 1) {
        // The three fields below take 2 + 1 + 2 = 5 bytes; a second byte of 4 or less leaves them
        // zero and unread.
        if (r.LerU8() > 4) {
            n->Codigo16 = r.LerU16();
            n->Codigo8 = r.LerU8();
            n->Valor = r.LerU16();
        }
    }
    // The inner read takes the length first: one byte here, two bytes for the text on the next
    // line.
    n->BytesCartao = r.LerVetorBytes(r.LerU8());
    n->Texto = texto(r.LerBytes(r.LerU16()));
    return n;
}

NotificacaoPtr template_(TRespostaVTR1& r)
{
    if (r.LerU16() != 1) return nullptr;
    auto n = std::make_unique<TNotificacaoVTR1>();
    n->Tipo = NOTIF_TEMPLATE;
    // Goes down by one where cards go up; a wire value of 0 becomes -1, which the signed fields
    // can hold.
    n->Leitor = static_cast<std::int32_t>(r.LerU16()) - 1;
    n->Valor = static_cast<std::int64_t>(r.LerU16()) - 1;
    const std::uint16_t tamanho = r.LerU16();
    n->Texto = texto(r.Espiar(tamanho));
    return n;
}

}  // namespace

NotificacaoPtr ConverterNotificacao(TRespostaVTR1& r, const std::function<std::string()>& versao,
                                    const std::function<int()>& modelo)
{
    NotificacaoPtr n;
    switch (r.Codigo) {
    case 1:
        n = std::make_unique<TNotificacaoVTR1>();
        n->Tipo = NOTIF_TECLADO;
        n->Texto = r.LerTexto();
        // The value is optional: with fewer than three bytes left after the text it is 0.
        n->Valor = r.Restantes() >= 3 ? r.LerU16() : 0;
        r.Rebobinar();
        break;
    case 2:
        n = std::make_unique<TNotificacaoVTR1>();
        n->Tipo = NOTIF_IBUTTON;
        n->Valor = static_cast<std::int64_t>(r.LerU64Carga());
        r.Rebobinar();
        break;
    case 5:
        n = std::make_unique<TNotificacaoVTR1>();
        n->Tipo = NOTIF_VIDA;
        break;
    case 6:
        n = cartaoAntigo(r, versao, modelo);
        break;
    case 7:
        n = std::make_unique<TNotificacaoVTR1>();
        n->Tipo = NOTIF_SENSORES;
        n->Valor = static_cast<std::int64_t>(r.LerU64Carga());
        r.Rebobinar();
        break;
    // Same category as code 5; only the text "S" tells them apart.
    case 8:
        n = std::make_unique<TNotificacaoVTR1>();
        n->Tipo = NOTIF_VIDA;
        // Assigned as one character: GCC 12 warns wrongly on a literal here.
        n->Texto.assign(1, 'S');
        break;
    case 9:
        n = template_(r);
        break;
    case 10:
    case 11:
        n = std::make_unique<TNotificacaoVTR1>();
        n->Tipo = r.Codigo == 10 ? NOTIF_TRANSFERENCIA : NOTIF_ACESSO;
        // For code 10 this word is the message kind, which NomeMensagemTransferencia can name; the
        // text keeps the raw rest.
        n->Valor = r.LerU16();
        n->Texto = texto(r.LerResto());
        break;
    case 12:
        n = cartaoNovo(r, modelo);
        break;
    default:
        return nullptr;
    }
    if (n) n->IP = r.IP;
    return n;
}

NotificacaoPtr NotificacaoImagemPerdida(int faltando, std::uint16_t valorC)
{
    auto n = std::make_unique<TNotificacaoVTR1>();
    n->Tipo = NOTIF_IMAGEM_PERDIDA;
    n->Valor = faltando;
    n->Texto = Format("%.4x", {unsigned{valorC}});
    return n;
}

std::string NomeMensagemTransferencia(int tipo)
{
    static const std::array<const char*, 13> nomes = {
        "InicioTransferencia", "PedidoPedacoArquivo", "FimArquivo",   "IniciaAtualizacao", "ErroArquivo",
        "InicioArquivo",       "PedacoArquivo",       "TemplateOK",   "TemplateErro",      "ComandoExecutado",
        "FimTransferencia",    "FimAtualizacao",      "InicioGeracao"};
    // Kinds count from 1 and the table from 0: kind 7 reads entry 6, "PedacoArquivo", while 0 and
    // 14 give "?".
    if (tipo < 1 || tipo > static_cast<int>(nomes.size())) return "?";
    return nomes[static_cast<std::size_t>(tipo - 1)];
}

}  // namespace zeda
