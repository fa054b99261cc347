/*
 * Turns grey images by a quarter and decodes JPEG data from memory into packed RGB rows.
 * DecodificarJpeg owns the libjpeg objects and the output, while decodificar does the work under
 * setjmp, so a fatal libjpeg error jumps back there and comes out as a plain false. Both outcomes
 * then pass through the same cleanup.
 */
#include "app/ImagemTestes.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace zeda {

TGrayImage GirarNoventaGraus(const TGrayImage& imagem)
{
    TGrayImage girada;
    girada.Width = imagem.Height;
    girada.Height = imagem.Width;
    girada.Resolution = imagem.Resolution;
    girada.Rows.assign(static_cast<std::size_t>(girada.Height),
                       std::vector<std::uint8_t>(static_cast<std::size_t>(girada.Width), 0));
    for (std::int32_t y = 0; y < girada.Height; ++y) {
        // With a width of 3, output row 0 is filled from input column 2 and output row 2 from
        // column 0.
        const std::size_t coluna = static_cast<std::size_t>(imagem.Width - 1 - y);
        for (std::int32_t x = 0; x < girada.Width; ++x)
            girada.Rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                imagem.Rows[static_cast<std::size_t>(x)][coluna];
    }
    return girada;
}

namespace {

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the decoding routine, the only place that calls setjmp.
struct ErroJpeg {
    // Must stay the first member: sairComErro casts the jpeg_error_mgr pointer back to the whole
    // ErroJpeg.
    jpeg_error_mgr padrao{};
    std::jmp_buf volta{};
};

[[noreturn]] void sairComErro(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErroJpeg*>(info->err)->volta, 1);
}

// Warnings (level -1) count; trace messages are ignored; nothing is printed.
void registrarMensagem(j_common_ptr info, int nivel)
{
    if (nivel < 0) ++info->err->num_warnings;
}

// The decoding proper, with no object that has a destructor between setjmp
// and a longjmp back to it.
bool decodificar(jpeg_decompress_struct& d, ErroJpeg& erro, ByteSpan jpeg, ImagemRgb& saida)
{
    if (setjmp(erro.volta) != 0) return false;
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(&d, TRUE) != JPEG_HEADER_OK) return false;
    // Checked before the pixel buffer is sized; at the limit it takes 8192 * 8192 * 3 = 201326592
    // bytes.
    if (d.image_width == 0 || d.image_height == 0 || d.image_width > JPEG_LADO_MAXIMO ||
        d.image_height > JPEG_LADO_MAXIMO)
        return false;
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    if (d.output_components != 3) return false;
    saida.Largura = static_cast<std::int32_t>(d.output_width);
    saida.Altura = static_cast<std::int32_t>(d.output_height);
    const std::size_t linha = static_cast<std::size_t>(saida.Largura) * 3;
    saida.Pixels.resize(linha * static_cast<std::size_t>(saida.Altura));
    while (d.output_scanline < d.output_height) {
        // jpeg_read_scanlines advances output_scanline, which both moves this pointer to the next
        // row and ends the loop.
        JSAMPROW destino = saida.Pixels.data() + linha * d.output_scanline;
        jpeg_read_scanlines(&d, &destino, 1);
    }
    jpeg_finish_decompress(&d);
    return d.err->num_warnings == 0;
}

}  // namespace

std::optional<ImagemRgb> DecodificarJpeg(ByteSpan jpeg)
{
    if (jpeg.size() < 4) return std::nullopt;
    // Zeroed so that jpeg_destroy_decompress has no memory manager to release if creation itself
    // fails.
    jpeg_decompress_struct d{};
    ErroJpeg erro;
    d.err = jpeg_std_error(&erro.padrao);
    erro.padrao.error_exit = sairComErro;
    erro.padrao.emit_message = registrarMensagem;
    // Lives outside decodificar so that a longjmp doesn't skip the destructor of its vector.
    ImagemRgb saida;
    const bool ok = decodificar(d, erro, jpeg, saida);
    jpeg_destroy_decompress(&d);
    if (!ok) return std::nullopt;
    return saida;
}

}  // namespace zeda
