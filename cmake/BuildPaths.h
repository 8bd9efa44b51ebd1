// Build paths named in code: files and folders of the checkout and of the build folder. A target that uses some
// defines them in one source the build makes (zell_paths in ZellModules.cmake), so its other compiles do not
// depend on where the checkout or the build folder is.
#pragma once

extern const char ZELL_SOURCE_DIR[];
extern const char ZELL_FIXTURES_DIR[];
extern const char ZELL_GENERATED_CONTENT[];
extern const char ZELL_EXECUTABLE[];
// The game program with folders on file systems of their own (tests/app/documents/filesystems).
extern const char ZELL_FILE_SYSTEMS_EXECUTABLE[];
extern const char ZELL_RUN_DIR[];
extern const char ZELL_SHORT_COURSE[];
extern const char ZELL_SCREENSHOT_DIR[];
extern const char ZELL_SAMPLE_THEME_DIR[];
extern const char ZELL_VIEWS_THEME_DIR[];
extern const char ZELL_VIEWS_SERVER_DIR[];
extern const char ZELL_DIALOGS_OUTPUT_DIR[];
extern const char ZELL_PAD_THEME_DIR[];
extern const char ZELL_PAD_PICTURES_DIR[];
extern const char ZELL_PAD_OUTPUT_DIR[];
extern const char ZELL_PAD_SERVER_DIR[];
extern const char ZELL_EMBEDDED_THEME_DIR[];
extern const char ZELL_EMBEDDED_SERVER_DIR[];
extern const char ZELL_EMBEDDED_OUTPUT_DIR[];
extern const char ZELL_GLOBALNAV_DIR[];
extern const char ZELL_GLOBALNAV_THEME_DIR[];
extern const char ZELL_GLOBALNAV_SERVER_DIR[];
extern const char ZELL_PULLTAB_OUTPUT_DIR[];
extern const char ZELL_SDKSERVER_CERT[];
extern const char ZELL_SDKSERVER_KEY[];
extern const char ZELL_SDKSERVER_KEYS[];
extern const char ZELL_SDKSERVER_FIXTURES[];
// Every program of the build as "name=path|name=path|...", and a TrueType font the font maker can read.
extern const char ZELL_PROGRAMS[];
extern const char ZELL_TRUETYPE_FONT[];
