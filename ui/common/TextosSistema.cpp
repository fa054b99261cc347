/*
 * Translates system texts that reach the interface as plain strings, some of them with values
 * already filled into a template. The table holds the source texts and has two uses: its macros
 * mark each text for Qt's translation tools, and at run time its entries with format specifiers
 * become the pattern list. TraduzirSistema joins the pieces by handing TraduzirMensagem the text,
 * a lookup that asks Qt's installed translators, and that pattern list. The list is built once and
 * holds source texts only, while translations are looked up when needed, so nothing here keeps
 * text in a particular language.
 */
#include "ui/common/TextosSistema.h"

#include "support/TraducaoPadrao.h"

#include <QCoreApplication>

#include <algorithm>

#include <optional>
#include <string>
#include <vector>

namespace zeda {
namespace {

// Must stay equal to the context literal written in every table entry. Qt finds a translation by
// context and source text together, so if the two differ, the lookup finds nothing and texts stay
// in the source language with no error. The entries repeat the literal instead of using this
// constant because lupdate reads the source code and needs a literal there. The macro itself
// leaves just the source text in the array. Each entry must match the text or template used
// elsewhere exactly, including accents, spaces and punctuation, since a single different character
// makes it another key.
constexpr const char* kContexto = "zeda::TextosSistema";

// Every text listed here is in the language file under this file's context.
const char* const kTextos[] = {
    // The update engine's results and steps.
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "O firmware não foi alterado: o equipamento continua com a versão %s."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Atualização interrompida pelo usuário."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "O servidor do equipamento foi restaurado."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "O equipamento ficou no boot loader, sem a aplicação. Para trazê-lo de "
                                             "volta: %s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "O servidor do equipamento não foi restaurado. Para restaurá-lo: %s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "%s e depois %s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Falha ao resetar o equipamento"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Falha ao restaurar as configurações"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Falha ao iniciar o equipamento"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Falha durante a gravação do arquivo"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Interrompido pelo usuário"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Não necessário"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Deseja restaurar as configurações de um arquivo antigo?"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "O firmware NÃO FOI atualizado. Verifique se o arquivo está correto "
                                             "para este número de série e se não está corrompido."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Os leitores de impressão digital podem não estar funcionando. Favor "
                                             "resetar a placa."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Sem aplicação - não é possível ler as configurações"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Você deve restaurar configurações manualmente"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro desconhecido"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Falha ao abrir o arquivo de firmware"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Expirado o tempo de envio"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Arquivo de firmware corrompido"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro de comunicação"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Arquivo de firmware impróprio"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Boot loader interrompido"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Arquivo de firmware corrompido: %d bytes, menos que um bloco de 128 "
                                             "bytes"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Arquivo de firmware grande demais para este equipamento: %d bytes (no "
                                             "máximo %d)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Arquivo de firmware vazio: %s"),
    // Local files.
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Arquivo de som inválido (menor que o cabeçalho de %d bytes): %s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro abrindo arquivo: %s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro lendo arquivo: %s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Chave inválida: %s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Nome de seção inválido: %s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Valor com quebra de linha na chave %s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro ao gravar o arquivo \"%s\": %s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro ao ler o arquivo \"%s\": %s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "O arquivo \"%s\" não existe."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "A senha contém bytes que não formam um texto válido."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "A senha contém o caractere \"%s\", que não pode ser usado em senhas "
                                             "de equipamentos. Use letras, algarismos e símbolos do alfabeto latino."),
    // TFTP.
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Arquivo recebido por TFTP grande demais"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Endereço do equipamento não informado"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro ao ler o arquivo enviado por TFTP"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro de comunicação TFTP: %s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Falha ao iniciar a biblioteca de transferência TFTP"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Falha ao iniciar a transferência TFTP"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Nome do arquivo remoto não informado"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Não foi possível abrir o arquivo %s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Tempo esgotado esperando resposta TFTP do equipamento"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Transferência TFTP cancelada"),
    // The protocol layer.
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Dados com byte 0 não podem ser enviados pela serial."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Data/hora inválida no relógio do equipamento: %.2x-%.2x-%.2x "
                                             "%.2x:%.2x:%.2x"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Data/hora inválida para o relógio do equipamento: %.4d-%.2d-%.2d "
                                             "%.2d:%.2d:%.2d"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Endereço IP inválido: %s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Comando inválido (%d, %d)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Comunicação interrompida."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Comunicação não iniciada."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Env. cmd. para %s: sem comunicação."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Sem permissão para limpar a tabela ARP."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "rtnetlink: sem memória"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Tamanho da resposta menor que esperado"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro de seqüência na imagem"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Texto longo demais para o comando (%d bytes, máximo 255)."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro de transferência no arquivo '%s': sequencial %d não confere com "
                                             "%d."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro dir: status %d."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro download arquivo '%s': nome diferente: '%s'."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro download arquivo '%s': status %d."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro enviando arquivo: %d"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro gravando o arquivo recebido."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro lendo o arquivo '%s' para envio."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro upload arquivo '%s' pedaço %d (esperado %d)."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro upload arquivo '%s': pediu pedaço %d."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Sessão de transferência não aberta: tamanho de pedaço desconhecido."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Já está em processo de descoberta"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Não foi possível usar a porta UDP %d (%s): %s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Porta %d em uso"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Número de série inválido: %s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Formato não suportado ainda."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Socket UDP inexistente"),
    // The configuration catalogue: names, fields and their choices.
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Catraca"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Ativação"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Contraste display"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Intens. backlight"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Tempo heartbeat"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Tempo resp. heartbeat"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Tempo resp. notif."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Inversão/Envio PINs/etc."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Leitura de cartões"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Subida de sensores"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Descida de sensores"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Edição: opções"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Edição: coordenadas"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Edição: tamanho"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Tempo edição"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Botoeira offline"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Leitura de impressão digital"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "0-Não catraca"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "1-(não usado)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "2-(não usado)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "3-Normal (modo catraca)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "4-Um solenóide"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "5-Três sensores"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "6-Mandar pulso"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "7-Sensores invertidos"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "8-Cadeirante modelo Digicon"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "9-Catraca borboleta"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "10-Catraca dGate"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "0-Primeiro ponto"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "1-Segundo ponto"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "2-Terceiro ponto"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Modo operação"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Sentido 1 liberado"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Sentido 2 liberado"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Desarma direto"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Desarma reverso"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Desarma"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Libera se cabo desconectado"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Libera se offline"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Pictograma DC-730(10)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Emite bip se braço travado"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Acende pictograma se braço travado"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Ejeta cartão (urna) após tempo limite"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Pictograma 2 Setas(09,10) Auto X"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Pictograma 2 Setas(10,12) + X(11)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Pictograma 2 Setas(10,12) + X(11) + Azul"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Ativação geral"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Uso Interno"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Ativa teclado online"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Ativa teclado offline"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Ativa iButton online"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Ativa iButton offline"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Ativa cartão online"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Ativa cartão offline"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Modo buzzer"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Usa cartão \"engolidor\""),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Aciona disp. 12 cabo desconectado"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Aciona disp. 12 se off-line"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Backlight sempre ligado"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "LCD de 20 colunas"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Envia PIN quando online (ANT.)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Envia PIN quando offline (ANT.)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Envia PIN quando timeout (ANT.)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Envia PIN ao digitar offline (ANT.)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Envia PIN para iButton offline (ANT.)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Inverter sensores catraca"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Inverter sensor urna"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Auto-reset display a cada 30 s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "0-Nenhum"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "3-Cód.barra"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "4-Cód.barra 2 (engolidor)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "5-Multi-leitor"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "7-Placa escrava"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Tipo cartão serial 1"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Tipo cartão serial 2"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Reservado 1"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Reservado 2"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Sensor 8 (catraca entrada)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Sensor 9 (catraca saída)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "0-Auto-detecção"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Leitor 1"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Leitor 2"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Aborta quando cheio"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Campo ativo"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Cancela aborta"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Cancela limpa tudo"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Coluna"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Linha"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Desativa no fim"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Display detectado"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Display é gráfico"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Dispositivo(1-12)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Exige resposta transm.[NF]"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Falha no display"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Invisível se vazio"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Leitor 0 falhou"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Leitor 0 presente"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Leitor 1 falhou"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Leitor 1 presente"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Não aceita parcial"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Não exige enter"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Não limpar"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Notifica se abortar"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "O valor %d não cabe em \"%s\" (de 0 a %d)."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Oculto (senha)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Placa dual captura"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Tam.memória (x 128 kb)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Tamanho do campo"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Tempo (x 1/10 s)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Tipo de leitor 0"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Tipo de leitor 1"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Transmite automaticamente"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Versão PLD"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Volta default"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "0-ausente"),
    // The address-in-use guard of the network change.
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Conflito de IP: %s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Já existe um computador ou equipamento com esse IP na rede."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "(Equipamento: %s)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "(Equipamento com MAC %s)"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "(Host: %s)"),
    // The tests window's message page and key box.
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Escape inválido: \\"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Escape inválido: \\%s"),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "\"%s\" não é um número inteiro válido."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "\"%s\" não é uma data e hora válida."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "\"%s\" não é um valor hexadecimal válido."),
    QT_TRANSLATE_NOOP("zeda::TextosSistema", "Erro ao tentar alterar chave: NÃO foi trocada: %s"),
};

// The installed translator's text, nothing when it has none.
std::optional<std::string> conhecido(const std::string& texto)
{
    // The lookup is by exact source text, read as UTF-8. A finished message such as "Porta 5000 em
    // uso" is therefore not found here, because the key in the table is "Porta %d em uso"; the
    // template has to be looked up instead. The context is fixed, so a translation of the same
    // words stored under another context is not found either. Qt is asked on every call and the
    // answer isn't stored, which lets a translator installed later take effect for texts
    // translated from then on.
    const QString traducao = QCoreApplication::translate(kContexto, texto.c_str());
    // Qt reports a missing translation by returning the source text, so equality is the only sign
    // available here. Both sides are decoded from UTF-8 before the comparison, so accented texts
    // compare correctly. A translation that is spelled exactly like its source also counts as
    // missing: if a language file keeps "Display" as "Display", the result is nullopt and not the
    // word. Callers must therefore read nullopt as "no different text", not as proof that the
    // language file lacks the entry.
    if (traducao == QString::fromStdString(texto)) return std::nullopt;
    // Goes back to UTF-8, the encoding in which the source text came in, so the caller handles
    // sources and translations in the same form.
    return traducao.toStdString();
}

// The texts with Format specifiers, the longest (most specific) first.
std::vector<std::string> padroes()
{
    // Holds copies of the table's literals as std::string, which gives the sort below a length for
    // each without measuring it again at every comparison. The strings are still the untranslated
    // templates: they must stay so, because conhecido can find a template only by its source text.
    std::vector<std::string> lista;
    // Goes through the whole table, so a new message with values needs only its entry there to
    // become a pattern as well; there is no second list to keep in step. The loop also fixes the
    // starting order, which the sort below keeps for templates of equal length.
    for (const char* t : kTextos) {
        // Fixed texts are left out because conhecido can find them as they are: "Catraca" or "Erro
        // desconhecido" is already the complete key. A template needs to be in the list, since the
        // message made from it no longer equals its key. "Conflito de IP: %s", for example,
        // reaches the screen with an address in place of the specifier, and only the pattern links
        // that message to its entry.
        if (TemEspecificador(t)) lista.emplace_back(t);
    }
    // Length decides because a short template can also fit a message made from a longer one. "O
    // servidor do equipamento não foi restaurado. Para restaurá-lo: %s", filled with a text
    // containing " e depois ", also has the shape of "%s e depois %s", which is only 14 bytes long
    // and so comes later in the list. Sizes are in bytes, so an accented letter counts as two in
    // UTF-8. The sort is stable: "Arquivo de firmware vazio: %s" and "Nome de seção inválido: %s"
    // both take 29 bytes and keep their table order.
    std::stable_sort(lista.begin(), lista.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    // The order is part of the result. Code that adds to or filters this list has to keep the
    // longer templates ahead of the shorter ones.
    return lista;
}

}  // namespace

// Takes both kinds of text through one entry point, so the caller need not know whether a string
// is fixed or was built from a template. The options pop-up, for example, passes the names of
// fields and the texts of their choices straight from the catalogue. The argument must be UTF-8 in
// the source language: a text that is already translated is not a key in the language file, so
// translating twice does not work as a lookup. A text missing from the table gets no entry from
// the translation tools.
QString TraduzirSistema(const std::string& texto)
{
    // Built on the first call and then reused, so the table is filtered and sorted once per run.
    // C++ guarantees that the initialization of a local static happens once even if several
    // threads arrive together, and the const list is only read afterwards. Keeping it for the
    // whole run does not tie the program to one language, because it contains source templates and
    // no translations. A change to the table's contents needs no other step here.
    static const std::vector<std::string> lista = padroes();
    // conhecido is passed as a function and not called here, so TraduzirMensagem decides which
    // strings to look up, be it the text itself or a template from the list. This keeps the Qt
    // lookup on this side of the call, with only std::string crossing it. The result comes back as
    // UTF-8 and becomes a QString here, ready for labels, check boxes and lists.
    return QString::fromStdString(TraduzirMensagem(texto, conhecido, lista));
}

}  // namespace zeda
