#pragma once

// The logic of the tests window's configuration page, kept apart from the
// window: decoding the device's configuration file ("CA") into text, the
// name/value rows the grid shows of that text and the edits the grid makes
// to it, the option names a device lists, the number of a combo item, the
// operating mode a status word tells, and the decimal/hexadecimal mirror of
// the value edits.
//
// Texts are UTF-8 std::strings. Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zeda {

// The text of a configuration file as the device sent it: a UTF-8 byte-order
// mark is dropped, a UTF-16 one (either byte order) decodes the rest as
// UTF-16; without one the bytes are UTF-8, and every byte that does not belong
// to a well-formed sequence (a lead byte and the continuation bytes it
// announces) becomes "?".
std::string DecodificarArquivoCA(const std::string& bytes);

// One option of the file: the text before the first "=" and the text after it.
using OpcaoCA = std::pair<std::string, std::string>;

// The lines of a text (LF or CR LF ends a line; a last empty line is none).
std::vector<std::string> LinhasTexto(const std::string& texto);
std::string JuntarLinhas(const std::vector<std::string>& linhas);

// The options the grid shows: every line whose name is not empty and does not
// start with "#", in order.
std::vector<OpcaoCA> OpcoesDoArquivoCA(const std::vector<std::string>& linhas);

// A value edited in the grid: the line named `nome` gets the value; without
// one, "nome=valor" is added at the end (an empty value adds nothing). True
// when the lines changed.
bool DefinirOpcaoCA(std::vector<std::string>& linhas, const std::string& nome, const std::string& valor);

// Removes the first line named `nome`; true when there was one.
bool RemoverOpcaoCA(std::vector<std::string>& linhas, const std::string& nome);

// The names in the answer to the "#" option read: separated by 0 bytes, up to
// the first empty one.
std::vector<std::string> NomesDeOpcoes(const std::string& resposta);

// The integer before the first "-" of a combo item ("07 - Tempo" -> 7), -1
// when it is not one.
int NumeroDoItem(const std::string& texto);

// The operating-mode buttons for status word 1.
enum class ModoOperacaoAtual { OffLine, OnLine, Outro };
ModoOperacaoAtual ModoDoStatus(std::uint16_t status1);

// The mirror between a decimal edit and its hexadecimal edit: the other
// edit's text, or nothing (empty the other edit) when the text is not a
// number. Decimal accepts "$" hexadecimal too, as every integer field does.
std::optional<std::string> DecimalParaHexa(const std::string& texto);
std::optional<std::string> HexaParaDecimal(const std::string& texto);

}  // namespace zeda
