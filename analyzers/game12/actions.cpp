// Games-1/2 monster actions: the eight 5-bit action codes of every monster.
// Codes 6-22 are spells, named by the ROM's spell names; most codes also
// have a fixed label. A slot shows the spell name, the label in
// parentheses, or both.
#include "game12.h"

#include "framework/behaviour.h"
#include "framework/notes.h"
#include "framework/report.h"
#include "framework/sjis.h"

namespace game12 {

namespace {

constexpr const char *labels[action_code_count] = {
    u8"攻撃"_sj,           u8"痛恨の一撃"_sj, u8"毒攻撃"_sj,     u8"眠り攻撃"_sj,
    u8"防御"_sj,           u8"逃走"_sj,       "",                "",
    "",                    u8"自分自身"_sj,   u8"自分自身"_sj,   u8"自分自身"_sj,
    u8"自分以外"_sj,       u8"自分以外"_sj,   u8"自分以外"_sj,   "",
    "",                    "",                "",                "",
    "",                    "",                "",                u8"ひのいき"_sj,
    u8"もえさかるかえん"_sj, u8"はげしいほのお"_sj, u8"どくのいき"_sj, u8"あまいいき"_sj,
    u8"仲間を呼ぶ"_sj,     u8"2回攻撃"_sj,    u8"集中攻撃"_sj,   u8"ふしぎなおどり"_sj,
};

}  // namespace

const char *action_label(int code) { return framework::code_text(labels, code); }

}  // namespace game12
