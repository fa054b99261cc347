#pragma once

// The console's own pictures, drawn in code so they scale cleanly: the five
// device pictures of the list rows and the small glyphs of the main window.
//
// User-interface thread only (they paint on QPixmaps).

#include <QIcon>

namespace zeda {

// Row pictures, by image index.
enum ImagemEquipamento {
    IMG_BOOT_LOADER = 0,  // answered from its boot loader
    IMG_APLICACAO = 1,    // answered from its application
    IMG_ANTIGO = 2,       // old firmware or boot loader, or not heard from
    IMG_MANUAL = 3,       // added by hand and queried directly
    IMG_SEM_SONDA = 4,    // recent firmware that did not answer the secured probe
    NUM_IMAGENS
};

// Drawn on each call: callers keep the icons they use often.
QIcon iconeEquipamento(int imagem);
// The glyph of the "show column" buttons.
QIcon iconeColuna();
// The tool bar's key button.
QIcon iconeChave();

}  // namespace zeda
