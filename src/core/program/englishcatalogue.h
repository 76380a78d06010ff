#pragma once

class QCoreApplication;

// The program's own texts in English (built from translations/lx40k-d_en.ts and embedded in the
// core): installed, they replace the Chinese source texts wherever those are shown or printed.
// False, with a warning in the log, when the catalogue cannot be loaded.
bool installEnglishCatalogue(QCoreApplication &app);
