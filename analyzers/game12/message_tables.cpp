// Message-text tables of games 1 and 2. The programs of this module do not
// decode message text; the tables live here with the other games-1/2
// character tables, and the text decoder links them.
//
// message_charset is the one-byte table of message text: codes
// 0x00-0x79 are those of charset, and from 0x7A on it holds the
// precomposed voiced and semi-voiced kana, line ends ("\n") and empty
// entries. 0xF4 is the six bytes "(名前)", where the game puts a name.
// 0xD0-0xD2 are the lead codes of two_byte_table, so their entries here are
// never used.
#include "game12.h"

#include "framework/sjis.h"

namespace game12 {

const char *const message_charset[256] = {
    /* 0x */ u8" "_sj, u8"0"_sj, u8"1"_sj, u8"2"_sj, u8"3"_sj, u8"4"_sj, u8"5"_sj, u8"6"_sj, u8"7"_sj, u8"8"_sj, u8"9"_sj, u8"H"_sj, u8"M"_sj, u8"P"_sj, u8"G"_sj, u8"あ"_sj,
    /* 1x */ u8"い"_sj, u8"う"_sj, u8"え"_sj, u8"お"_sj, u8"か"_sj, u8"き"_sj, u8"く"_sj, u8"け"_sj, u8"こ"_sj, u8"さ"_sj, u8"し"_sj, u8"す"_sj, u8"せ"_sj, u8"そ"_sj, u8"た"_sj, u8"ち"_sj,
    /* 2x */ u8"つ"_sj, u8"て"_sj, u8"と"_sj, u8"な"_sj, u8"に"_sj, u8"ぬ"_sj, u8"ね"_sj, u8"の"_sj, u8"は"_sj, u8"ひ"_sj, u8"ふ"_sj, u8"へ"_sj, u8"ほ"_sj, u8"ま"_sj, u8"み"_sj, u8"む"_sj,
    /* 3x */ u8"め"_sj, u8"も"_sj, u8"や"_sj, u8"ゆ"_sj, u8"よ"_sj, u8"ら"_sj, u8"り"_sj, u8"る"_sj, u8"れ"_sj, u8"ろ"_sj, u8"わ"_sj, u8"を"_sj, u8"ん"_sj, u8"っ"_sj, u8"ゃ"_sj, u8"ゅ"_sj,
    /* 4x */ u8"ょ"_sj, u8"ア"_sj, u8"イ"_sj, u8"ウ"_sj, u8"エ"_sj, u8"オ"_sj, u8"カ"_sj, u8"キ"_sj, u8"ク"_sj, u8"ケ"_sj, u8"コ"_sj, u8"サ"_sj, u8"シ"_sj, u8"ス"_sj, u8"セ"_sj, u8"ソ"_sj,
    /* 5x */ u8"タ"_sj, u8"チ"_sj, u8"ツ"_sj, u8"テ"_sj, u8"ト"_sj, u8"ナ"_sj, u8"ニ"_sj, u8"ヌ"_sj, u8"ネ"_sj, u8"ノ"_sj, u8"ハ"_sj, u8"ヒ"_sj, u8"フ"_sj, u8"ヘ"_sj, u8"ホ"_sj, u8"マ"_sj,
    /* 6x */ u8"ミ"_sj, u8"ム"_sj, u8"メ"_sj, u8"モ"_sj, u8"ヤ"_sj, u8"ユ"_sj, u8"ヨ"_sj, u8"ラ"_sj, u8"リ"_sj, u8"ル"_sj, u8"レ"_sj, u8"ロ"_sj, u8"ワ"_sj, u8"ヲ"_sj, u8"ン"_sj, u8"ッ"_sj,
    /* 7x */ u8"ャ"_sj, u8"ュ"_sj, u8"ョ"_sj, u8"ァ"_sj, u8"ィ"_sj, u8"ェ"_sj, u8"ォ"_sj, u8"ー"_sj, u8"?"_sj, u8"!"_sj, u8" "_sj, u8"ぱ"_sj, u8"ぴ"_sj, u8"ぷ"_sj, u8"ぺ"_sj, u8"ぽ"_sj,
    /* 8x */ u8" "_sj, u8"/"_sj, u8"パ"_sj, u8"ピ"_sj, u8":"_sj, u8"プ"_sj, u8"ペ"_sj, u8"ポ"_sj, u8"*"_sj, u8"。"_sj, u8","_sj, u8"「"_sj, u8"…"_sj, u8"が"_sj, u8"ぎ"_sj, u8"ぐ"_sj,
    /* 9x */ u8"げ"_sj, u8"ご"_sj, u8"ざ"_sj, u8"じ"_sj, u8"ず"_sj, u8"ぜ"_sj, u8"ぞ"_sj, u8"だ"_sj, u8"ぢ"_sj, u8"づ"_sj, u8"で"_sj, u8"ど"_sj, u8"ば"_sj, u8"び"_sj, u8"ぶ"_sj, u8"べ"_sj,
    /* Ax */ u8"ぼ"_sj, u8"ガ"_sj, u8"ギ"_sj, u8"グ"_sj, u8"ゲ"_sj, u8"ゴ"_sj, u8"ザ"_sj, u8"ジ"_sj, u8"ズ"_sj, u8"ゼ"_sj, u8"ゾ"_sj, u8"ダ"_sj, u8"ヂ"_sj, u8"ヅ"_sj, u8"デ"_sj, u8"ド"_sj,
    /* Bx */ u8"バ"_sj, u8"ビ"_sj, u8"ブ"_sj, u8"ベ"_sj, u8"ボ"_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj,
    /* Cx */ u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj,
    /* Dx */ u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj,
    /* Ex */ u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj,
    /* Fx */ u8"\n"_sj, u8""_sj, u8""_sj, u8""_sj, u8"(名前)"_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8""_sj, u8"\n"_sj, u8"\n"_sj,
};

// Three pages of 256 entries, one per lead code, each entry one character
// (mostly kanji) or, from 0x294 on, the empty text. The entries are kept in
// two_byte_table.inc, 16 to a line.
const char *const two_byte_table[two_byte_table_size] = {
#include "two_byte_table.inc"
};

}  // namespace game12
