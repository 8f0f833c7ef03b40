/*
 * Holds the character charts of several games as readable text and turns them into tables of
 * strings indexed by position. Each chart is a grid of 16 rows of 16 cells separated by
 * whitespace, so the cell in row r and column c, both counted from 0, gets index 16 * r + c.
 * chart_cells splits such a grid and resolves its cell words, while game12_two_byte_chart fills a
 * sparse table of 0x300 entries by index. Both pass visible characters through sj.
 */
#include "charts.h"

#include "support.h"

#include <sstream>

namespace testing_support {

const char game6_chart[] = R"(
    sp sp 0 1 2 3 4 5 6 7 8 9 H M P G
    あ い う え お か き く け こ さ し す せ そ た
    ち つ て と な に ぬ ね の は ひ ふ へ ほ ま み
    む め も や ゆ よ ら り る れ ろ わ を ん っ ゃ
    ゅ ょ ア イ ウ エ オ カ キ ク ケ コ サ シ ス セ
    ソ タ チ ツ テ ト ナ ニ ヌ ネ ノ ハ ヒ フ ヘ ホ
    マ ミ ム メ モ ヤ ユ ヨ ラ リ ル レ ロ ワ ヲ ン
    ッ ャ ュ ョ ァ ィ ェ ォ ー ? ! ▼ 〓 → 。 .
    「 … / ゜ ゛ : Ex Lv ― * ど . A B C D
    E F G H I J K L M N O P Q R S T
    U V W X Y Z 〓 〓 〓 ★ E ┏ 〓 ━ ┃ ┠
    ─ ┃ ━ ━ ─ ─ ━ ～ + sp 攻 匹 〓 〓 〓 〓
    〓 〓 〓 〓 〓 〓 〓 〓 〓 が ぎ ぐ げ ご ざ じ
    ず ぜ ぞ だ ぢ づ で ど ば び ぶ べ ぼ ヴ ガ ギ
    グ ゲ ゴ ザ ジ ズ ゼ ゾ ダ ヂ ヅ デ ド バ ビ ブ
    ベ ボ ぱ ぴ ぷ ぺ ぽ パ ピ プ ペ ポ ～ て + 〓
)";

// Agrees with game6_chart up to index 0x7D (→) and again from 0x82 (/) to 0x89 (*). From 0x96 on,
// every cell is 〓.
const char game5_chart[] = R"(
    sp sp 0 1 2 3 4 5 6 7 8 9 H M P G
    あ い う え お か き く け こ さ し す せ そ た
    ち つ て と な に ぬ ね の は ひ ふ へ ほ ま み
    む め も や ゆ よ ら り る れ ろ わ を ん っ ゃ
    ゅ ょ ア イ ウ エ オ カ キ ク ケ コ サ シ ス セ
    ソ タ チ ツ テ ト ナ ニ ヌ ネ ノ ハ ヒ フ ヘ ホ
    マ ミ ム メ モ ヤ ユ ヨ ラ リ ル レ ロ ワ ヲ ン
    ッ ャ ュ ョ ァ ィ ェ ォ ー ? ! ▼ 〓 → 〓 〓
    〓 〓 / ゜ ゛ : Ex Lv ― * E ┏ ┏ ━ ┃ ┠
    ─ ┃ ━ ━ ─ ─ 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓
    〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓
    〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓
    〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓
    〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓
    〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓
    〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓
)";

// The kana start at 0x0C here and include the small ぁ to ぉ and ゥ, so the digits come only at 0x87.
const char game3_chart[] = R"(
    sp sp / ゜ ゛ : Ex Lv ― * ど . あ い う え
    お か き く け こ さ し す せ そ た ち つ て と
    な に ぬ ね の は ひ ふ へ ほ ま み む め も や
    ゆ よ ら り る れ ろ わ を ん ぁ ぃ ぅ ぇ ぉ っ
    ゃ ゅ ょ ア イ ウ エ オ カ キ ク ケ コ サ シ ス
    セ ソ タ チ ツ テ ト ナ ニ ヌ ネ ノ ハ ヒ フ ヘ
    ホ マ ミ ム メ モ ヤ ユ ヨ ラ リ ル レ ロ ワ ヲ
    ン ァ ィ ゥ ェ ォ ッ ャ ュ ョ E sp ★ ー ? !
    ▼ 〓 → 。 . 「 … 0 1 2 3 4 5 6 7 8
    9 A B C D E F G H I J K L M N O
    P Q R S T U V W X Y Z ┏ 〓 ━ ┃ ┠
    ─ ┃ ━ ━ ─ ─ ━ ～ + ━ 攻 匹 〓 〓 〓 〓
    〓 〓 〓 〓 〓 〓 〓 〓 〓 が ぎ ぐ げ ご ざ じ
    ず ぜ ぞ だ ぢ づ で ど ば び ぶ べ ぼ ヴ ガ ギ
    グ ゲ ゴ ザ ジ ズ ゼ ゾ ダ ヂ ヅ デ ド バ ビ ブ
    ベ ボ ぱ ぴ ぷ ぺ ぽ パ ピ プ ペ ポ ～ + ぬ J
)";

// One leading sp instead of two puts the digits and kana one index lower than in game6_chart: あ is
// 0x0F, not 0x10.
const char game12_system_chart[] = R"(
    sp 0 1 2 3 4 5 6 7 8 9 H M P G あ
    い う え お か き く け こ さ し す せ そ た ち
    つ て と な に ぬ ね の は ひ ふ へ ほ ま み む
    め も や ゆ よ ら り る れ ろ わ を ん っ ゃ ゅ
    ょ ア イ ウ エ オ カ キ ク ケ コ サ シ ス セ ソ
    タ チ ツ テ ト ナ ニ ヌ ネ ノ ハ ヒ フ ヘ ホ マ
    ミ ム メ モ ヤ ユ ヨ ラ リ ル レ ロ ワ ヲ ン ッ
    ャ ュ ョ ァ ィ ェ ォ ー ? ! ▼ 〓 〓 〓 〓 〓
    〓 / ゜ ゛ : Ex Lv ― * 。 . 「 … ━ ━ ─
    ┃ ━ ━ ─ ─ 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓
    〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 E 〓
    ど I II A B C D E F G H I J K L M
    N O P 〓 → ← 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓
    〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓
    〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓
    〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓 〓
)";

// Matches game12_system_chart up to index 0x79 (!) and differs from 0x7A on, so the two cannot
// stand in for each other.
const char game12_message_chart[] = R"(
    sp 0 1 2 3 4 5 6 7 8 9 H M P G あ
    い う え お か き く け こ さ し す せ そ た ち
    つ て と な に ぬ ね の は ひ ふ へ ほ ま み む
    め も や ゆ よ ら り る れ ろ わ を ん っ ゃ ゅ
    ょ ア イ ウ エ オ カ キ ク ケ コ サ シ ス セ ソ
    タ チ ツ テ ト ナ ニ ヌ ネ ノ ハ ヒ フ ヘ ホ マ
    ミ ム メ モ ヤ ユ ヨ ラ リ ル レ ロ ワ ヲ ン ッ
    ャ ュ ョ ァ ィ ェ ォ ー ? ! sp ぱ ぴ ぷ ぺ ぽ
    sp / パ ピ : プ ペ ポ * 。 , 「 … が ぎ ぐ
    げ ご ざ じ ず ぜ ぞ だ ぢ づ で ど ば び ぶ べ
    ぼ ガ ギ グ ゲ ゴ ザ ジ ズ ゼ ゾ ダ ヂ ヅ デ ド
    バ ビ ブ ベ ボ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅
    ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅
    ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅
    ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅
    nl ∅ ∅ ∅ (名前) ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ ∅ nl nl
)";

// Position alone gives a cell its index, so a cell left out or added shifts all the later ones.
// Whitespace separates cells, which is why a blank and a line break need the words sp and nl; a
// longer word such as Ex or (名前) is still one cell.
std::vector<std::string> chart_cells(const char *chart) {
    std::vector<std::string> cells;
    std::istringstream in(chart);
    std::string cell;
    while (in >> cell) {
        if (cell == "sp")
            cells.push_back(" ");
        else if (cell == "∅")
            cells.push_back("");
        else if (cell == "nl")
            cells.push_back("\n");
        else
            cells.push_back(sj(cell));
    }
    return cells;
}

std::vector<std::string> game12_two_byte_chart() {
    // Indexes not set below keep 〓. The set helper does no range check, so its index must stay
    // below 0x300.
    std::vector<std::string> table(0x300, sj("〓"));
    auto set = [&](int index, const std::string &utf8) { table[index] = sj(utf8); };
    const char *first[] = {"●", "玉", "座", "風", "感", "聖", "水", "屋", "神", "買", "申", "金", "客", "以", "上", "持"};
    for (int i = 0; i < 16; ++i)
        set(i, first[i]);
    set(0x06F, "L");
    set(0x070, "V");
    for (int i : {0x0C1, 0x202, 0x206, 0x214, 0x293})
        set(i, " ");
    set(0x0D1, "終");  // the second code of "D0 D1"
    set(0x0FF, "在");
    set(0x100, "国");
    for (int i = 0x15D; i <= 0x163; ++i)
        set(i, "後");
    set(0x1CC, "(");
    set(0x1CD, ")");
    set(0x1FF, "込");
    set(0x200, "羽");
    set(0x212, "N");
    set(0x213, "N");
    const char *gosub[] = {"g", "o", "s", "u", "b"};
    // One letter per entry: g at 0x22E through b at 0x232.
    for (int i = 0; i < 5; ++i)
        set(0x22E + i, gosub[i]);
    set(0x234, ".");
    set(0x245, "p");
    set(0x250, ">");
    set(0x252, "_");
    set(0x280, "X");
    for (int i : {0x260, 0x262, 0x28E, 0x28F, 0x290, 0x291, 0x292})
        set(i, "〓");  // listed as 〓 themselves
    // Replaces the initial 〓 in the last 108 entries, 0x294 to 0x2FF.
    for (int i = 0x294; i < 0x300; ++i)
        set(i, "");
    return table;
}

}  // namespace testing_support
