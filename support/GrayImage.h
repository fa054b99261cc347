#pragma once

// The 8-bit grey image used for fingerprint pictures throughout the system,
// its BMP writer, the row views the resampling steps read and write through,
// and the area average those steps share.
//
// Plain values and pure functions: any thread; one image is used by one thread
// at a time.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

namespace zeda {

using TByteGrid = std::vector<std::vector<std::uint8_t>>;

struct TGrayImage {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Resolution = 0;  // pixels per inch
    TByteGrid Rows;               // Height rows of Width bytes, row 0 at the top; 0 black, 255 white
};

using GrayImagePtr = std::unique_ptr<TGrayImage>;

// Every pixel 0. Negative sizes count as 0.
GrayImagePtr NewGrayImage(std::int32_t width, std::int32_t height, std::int32_t resolution);
// Frees the image; an empty pointer is allowed.
void FreeGrayImage(GrayImagePtr& image);

// An 8-bit BMP with a grey palette, rows bottom-up, each padded to a multiple
// of 4 bytes.
void SaveGrayImageBmp(const TGrayImage& image, std::ostream& out);

// Who gets finished grey images. The receiver owns the image; it is called on
// the thread that finished the frame and must hand the image over to its own.
class IReceptorImagem {
public:
    virtual ~IReceptorImagem() = default;
    virtual void ImagemRecebida(GrayImagePtr imagem, std::int32_t tipoImagem) = 0;
};

// A temporary list of row addresses over pixels owned elsewhere.
struct TVisaoLinhas {
    std::vector<std::uint8_t*> Linhas;
    std::int32_t Largura = 0;

    std::int32_t Altura() const { return static_cast<std::int32_t>(Linhas.size()); }
    std::uint8_t& operator()(std::int32_t linha, std::int32_t coluna) const { return Linhas[linha][coluna]; }
};

TVisaoLinhas VisaoImagem(TGrayImage& image);
// Over a raw buffer of `altura` rows of `largura` bytes; reversed: view row i
// is buffer row altura - 1 - i.
TVisaoLinhas VisaoBuffer(std::uint8_t* pixels, std::int32_t largura, std::int32_t altura, bool invertida = false);
// The rows from `linha`, the columns from `coluna` of another view.
TVisaoLinhas SubVisao(const TVisaoLinhas& visao, std::int32_t linha, std::int32_t coluna, std::int32_t largura,
                      std::int32_t altura);

// The weighted mean of the source over rows y0..y1 and columns x0..x1 (real
// bounds): the first line of each span weighs the part of it covered, whole
// lines 1, the line holding the end its covered fraction. Lines outside the
// view add no weight. At most 255, rounded half to even; 0 when nothing is
// covered.
std::uint8_t MediaArea(const TVisaoLinhas& origem, double y0, double y1, double x0, double x1);

// Resamples the whole source view onto the whole destination view by area
// average.
void ReduzirPorArea(const TVisaoLinhas& origem, const TVisaoLinhas& destino);

}  // namespace zeda
