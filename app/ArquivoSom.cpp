/*
 * Loads a whole sound source into memory and reduces it to one byte per sample. The overload that
 * takes a path opens the file in binary and hands it to the stream overload, which does the
 * checking and conversion.
 */
#include "app/ArquivoSom.h"

#include <fstream>
#include <iterator>

#include "support/Format.h"

namespace zeda {

SomWav LerSomWav(std::istream& origem, const std::string& nome)
{
    std::string conteudo{std::istreambuf_iterator<char>(origem), std::istreambuf_iterator<char>()};
    if (origem.bad()) throw EArquivoSom("Erro lendo arquivo: " + nome);
    // Must precede the reads at offsets 34 and 35. A source of exactly 46 bytes passes and gives
    // no samples.
    if (conteudo.size() < WAV_CABECALHO) {
        throw EArquivoSom(Format("Arquivo de som inválido (menor que o cabeçalho de %d bytes): %s",
                                 {static_cast<int>(WAV_CABECALHO), nome}));
    }
    // Goes through an unsigned byte because a plain char may be negative, which would spoil the
    // shift and OR below.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(conteudo[i]); };
    SomWav som;
    som.BitsPorAmostra = static_cast<std::uint16_t>(byte(WAV_POS_BITS) | (byte(WAV_POS_BITS + 1) << 8));
    if (som.BitsPorAmostra == 8) {
        som.Amostras.reserve(conteudo.size() - WAV_CABECALHO);
        for (std::size_t i = WAV_CABECALHO; i < conteudo.size(); ++i)
            som.Amostras.push_back(byte(i));
    } else {
        som.Amostras.reserve((conteudo.size() - WAV_CABECALHO) / 2);
        // Starts at 47, the high byte of the first sample. With 51 bytes it takes 47 and 49 and
        // leaves out the odd byte 50.
        for (std::size_t i = WAV_CABECALHO + 1; i < conteudo.size(); i += 2)
            som.Amostras.push_back(byte(i));
    }
    return som;
}

SomWav LerSomWav(const std::string& caminho)
{
    std::ifstream arquivo(caminho, std::ios::binary);
    if (!arquivo) throw EArquivoSom("Erro abrindo arquivo: " + caminho);
    return LerSomWav(arquivo, caminho);
}

}  // namespace zeda
