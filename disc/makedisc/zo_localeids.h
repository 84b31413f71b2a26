// The text IDs of the game's localisation tables, in table order, and the languages of
// the tables. Every table holds exactly these entries; the disc generator refuses a
// text source that differs and the content tests read the built tables against the
// same lists.
#pragma once

// clang-format off
#define ZO_LOCALE_IDS(X) \
    X("PLAYER_1") \
    X("PLAYER_2") \
    X("PLAYER1B") \
    X("PLAYER2B") \
    X("COMPUTER") \
    X("WON_GAME") \
    X("DRAW") \
    X("FINISHED") \
    X("WELLDONE") \
    X("OUT_BUTN") \
    X("MAIN_TIT") \
    X("NEXT_BTN") \
    X("BACK_BTN") \
    X("PRESSALB") \
    X("BACKM") \
    X("GUI_LOAD") \
    X("PLAY_BTN") \
    X("GL_MG_SCORE") \
    X("GL_DRAW") \
    X("GL_KEY_A_1") \
    X("GL_KEY_A_2") \
    X("GO") \
    X("PROFILE") \
    X("SUMMER") \
    X("WINTER") \
    X("BACK") \
    X("SELECT") \
    X("MP_RAND") \
    X("MP_RAND_DESC") \
    X("GL_SEASONDONE") \
    X("GL_DONE") \
    X("GL_OR") \
    X("GL_SP_HELP1") \
    X("GL_SP_HELP2") \
    X("GL_SP_HELP3") \
    X("GL_SP_HELP4") \
    X("GL_SP_HELP5") \
    X("GL_SP_HELP6") \
    X("GL_SP_HELP7") \
    X("GL_MP_INTRO") \
    X("GL_BRONZE") \
    X("GL_SILVER") \
    X("GL_GOLD") \
    X("GP_WIN") \
    X("MAIN_MENU _TITLE") \
    X("PROFILE_BTN") \
    X("PROFILE_MGR") \
    X("SOLO_BTN") \
    X("PARTY_BTN") \
    X("M_BACK1") \
    X("M_BACK2") \
    X("M_MAIN MENU") \
    X("M_REPLAY_") \
    X("M_CONTINUE_P") \
    X("M_DELETE") \
    X("M_EMPTY") \
    X("M_SEASON") \
    X("M_PROFILE_NEW") \
    X("M_PROFILE_SLCT") \
    X("M_CHAR_CHOOSE") \
    X("M_ACCEPT") \
    X("M_READY") \
    X("M_SPRING_P") \
    X("M_SUMMER_P") \
    X("M_FALL_P") \
    X("M_WINTER_P") \
    X("CREDITS") \
    X("M_PAUSED") \
    X("M_CH_RESUME") \
    X("M_PA_RESUME") \
    X("M_GA_RESUME") \
    X("M_END") \
    X("M_SEASON_CHNG") \
    X("M_EXIT_MAIN") \
    X("M_CHAL_END") \
    X("M_NEW_GAME") \
    X("M_CANCEL") \
    X("M_PLAY") \
    X("M_HELP") \
    X("M_REWARD") \
    X("M_YES") \
    X("M_NO") \
    X("SCR_RESULTS") \
    X("SCR_SCORE") \
    X("SCR_SCORE_IA") \
    X("SCR_SCORE_P1") \
    X("SCR_SCORE_P2") \
    X("SCR_GOOD1") \
    X("SCR_GOOD2") \
    X("SCR_GOOD3") \
    X("SCR_UNLOCK") \
    X("SCR_UNLOCKED") \
    X("SCR_NXT_SILVER") \
    X("SCR_NXT_GOLD") \
    X("SCR_NXT_BRONZE") \
    X("SCR_CONTINUE") \
    X("SCR_PLAYAGAIN") \
    X("SCR_LOST") \
    X("SCR_BETTER") \
    X("SCR_TRY1") \
    X("SCR_TRY2") \
    X("SCR_MP_PAGAIN") \
    X("SCR_WIN_HIGH") \
    X("SCR_WIN_LOW") \
    X("SCR_WIN_MED") \
    X("SCR_IHELP_TITLE") \
    X("SCR_MG_COMBO") \
    X("WL_KDIZOZE") \
    X("W_MG_PLAY") \
    X("W_MG_BUTTERFLY") \
    X("W_MG_SNOWMAN") \
    X("W_MG_SNOWBALL") \
    X("W_MG_WATERBOMB") \
    X("W_MG_SCARECROW") \
    X("W_MG_HARVEST") \
    X("W_MG_HOSE") \
    X("W_MG_MOLE") \
    X("W_MG_KITCHEN_G") \
    X("W_MG_DOWSER") \
    X("CT_PLAYGROUND") \
    X("CT_FRUITTREES") \
    X("CT_ANIMAL") \
    X("CT_FLOWER") \
    X("CT_BTRFLY") \
    X("CARD_GREENHOUSE") \
    X("CARD_POOL") \
    X("CARD_SCARECROW") \
    X("CARD_SNOWMAN") \
    X("CARD_SHED") \
    X("CARD_PINE") \
    X("CARD_OAK") \
    X("CARD_APPLETREE") \
    X("IC_OBJECTIVE") \
    X("IC_TUTO_SP_1") \
    X("IC_TUTO_SP_2") \
    X("IC_TUTO_SP_3") \
    X("IC_OBJECTIVE_MP") \
    X("SM_EXAMPLE") \
    X("PT_OBJECTIVE") \
    X("PT_TUTO_SP_1") \
    X("PT_TUTO_SP_2") \
    X("PT_TUTO_SP_3") \
    X("PT_TUTO_SP_4") \
    X("PT_OBJECTIVE_MP") \
    X("SA_OBJECTIVE") \
    X("SA_TUTO_SP_1") \
    X("SA_TUTO_SP_2") \
    X("SA_TUTO_SP_3") \
    X("BC_OBJECTIVE") \
    X("BC_TUTO_SP_1") \
    X("BC_TUTO_SP_2") \
    X("BC_TUTO_SP_3") \
    X("BC_OBJECTIVE_MP") \
    X("FH_OBJECTIVE") \
    X("FH_TUTO_SP_1") \
    X("FH_TUTO_SP_2") \
    X("FH_TUTO_SP_3") \
    X("FH_OBJECTIVE_MP") \
    X("GH_OBJECTIVE") \
    X("GH_TUTO_SP_1") \
    X("GH_TUTO_SP_2") \
    X("GH_OBJECTIVE_MP") \
    X("KG_OBJECTIVE") \
    X("KG_TUTO_SP_1") \
    X("KG_TUTO_SP_2") \
    X("KG_TUTO_SP_3") \
    X("KG_OBJECTIVE_MP") \
    X("WS_OBJECTIVE") \
    X("WS_TUTO_SP_1") \
    X("WS_TUTO_SP_2") \
    X("WS_TUTO_SP_3") \
    X("WS_OBJECTIVE_MP") \
    X("WM_OBJECTIVE") \
    X("WM_TUTO_SP_1") \
    X("WM_TUTO_SP_2") \
    X("WM_TUTO_SP_3") \
    X("WM_OBJECTIVE_MP") \
    X("DISC_01") \
    X("DISC_02") \
    X("DISC_03") \
    X("DISC_04") \
    X("DISC_05") \
    X("DISC_06") \
    X("DISC_07") \
    X("DISC_08") \
    X("CONT_01") \
    X("CONT_02") \
    X("CONT_03") \
    X("CONT_04") \
    X("CONT_05") \
    X("CONT_06") \
    X("CONT_07") \
    X("CONT_08") \
    X("CONT_09") \
    X("CONT_10") \
    X("CONT_11") \
    X("NAND_01") \
    X("NAND_02") \
    X("NAND_03") \
    X("NAND_04") \
    X("NAND_05") \
    X("NAND_06") \
    X("NAND_07") \
    X("NAND_08") \
    X("NAND_09") \
    X("NAND_10") \
    X("NAND_11") \
    X("NAND_12") \
    X("NAND_13") \
    X("NAND_14") \
    X("MAINMEBT") \
    X("VANTRELL") \
    X("CONF_MAIN") \
    X("SHORT_TIT") \
    X("SAVE_TIT") \
    X("PL2_EXIT")
// clang-format on

// The language codes of the six tables, in the order of the console's language values
// 1 to 6; each table carries the texts of its language.
// clang-format off
#define ZO_LOCALE_LANGUAGES(X) \
    X("en", 1) \
    X("ge", 1) \
    X("fr", 1) \
    X("sp", 1) \
    X("it", 1) \
    X("du", 1)
// clang-format on

#define ZO_LOCALE_STRING(id) id,
// Each entry expands to its string and a comma, and the comma left after the last is allowed in an
// initialiser. An ID's index is its place in the table: readtexts compares the source's entry n
// with element n here, so "PLAYER_1" must come at 0 and "PLAYER_2" at 1. Moving, adding or
// renaming an entry therefore needs the same change in locales.txt, or the generator stops at the
// first line that differs.
inline constexpr const char *zo_locale_ids[] = {ZO_LOCALE_IDS(ZO_LOCALE_STRING)};
#undef ZO_LOCALE_STRING
// The array's bytes divided by the size of one pointer, so 1728 / 8 = 216 where pointers take 8
// bytes. readtexts uses it as an exact count, refusing a 217th entry as well as a source that ends
// early.
inline constexpr int zo_locale_nbid = int(sizeof zo_locale_ids / sizeof zo_locale_ids[0]);
// Stops the build when an entry is added or dropped without changing this number too. A renamed or
// swapped ID keeps the count and passes here; it shows up only when readtexts compares the source.
static_assert(zo_locale_nbid == 216, "the tables hold 216 IDs");

// One element for each table; its index is also the index of the table in zo_gamedata_locales, as
// makeembedded walks both together.
struct zo_tlocalelanguage {
    // Becomes part of file names, of sound paths such as locales/voice/en_PLAYER_1.snd and of the
    // generated array's symbol locales_en, so it may hold only characters valid in a C++
    // identifier. authoredcolumn finds the text column by comparing this string, not by index:
    // "ge" is language 1 here but text column 3 of the source.
    const char *code;
    // Must be exactly 0 or 1, because nbauthored adds these up to get the number of text columns:
    // six ones make 1 + 6 = 7 parts on each source line. With 0 the generator's pictures use the
    // English texts.
    int authored; // 1: the table carries texts; 0: every text is empty
};
// Wraps both arguments in braces, so ("en", 1) becomes the element {"en", 1}.
#define ZO_LOCALE_LANGUAGE(code, authored) {code, authored},
// The number of elements must equal ZO_GAMEDATA_NBLOCALE, which zo_makedisc.cpp asserts, since its
// loops over the tables index this array up to that constant.
inline constexpr zo_tlocalelanguage zo_locale_languages[] = {
    ZO_LOCALE_LANGUAGES(ZO_LOCALE_LANGUAGE)};
#undef ZO_LOCALE_LANGUAGE

// The console error screens' texts: wrapped at 544 units with every character 16 wide,
// so no word of them may be longer than 34 characters.
inline constexpr const char *zo_locale_errorids[] = {
    "DISC_01", "DISC_02", "DISC_03", "DISC_04", "CONT_03", "CONT_04", "CONT_05",
    "CONT_09", "CONT_10", "NAND_02", "NAND_03", "NAND_07", "NAND_08", "NAND_12"};
// 544 / 16 = 34: a word of 34 characters just fills a line, and one of 35 would need 560 units.
// readtexts counts decoded Latin-1 characters, so an accented letter counts as one, and starts
// again at each space or backslash.
inline constexpr int zo_locale_longestword = 34;
