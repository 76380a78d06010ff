# What lupdate reads and how, shared by update-translations.sh and check-translations.sh.
# Without line numbers the .ts changes only when a text does, not when code moves.
translation_file=translations/lx40k-d_en.ts
translation_sources=(src)
lupdate_options=(-no-obsolete -locations none -source-language zh_CN -target-language en
  -extensions cpp,h,ui)
export QT_SELECT=qt5
