// The SWF writer and the three sample games, read back with a strict reader of our own.
#include "sample_games.h"
#include "swf_reader.h"
#include "swf_writer.h"
#include "test_support.h"

#include <map>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using swftest::Tag;

// What a structural walk through a movie found; the walk records every problem as a
// test failure naming the movie.
struct Walk {
  swftest::Header header;
  int uncompressedSize = 0;
  std::map<int, int> tagCounts;  // code -> number of tags, sprites' tags included
  int rootShowFrames = 0;
  int firstTagCode = -1;
  int actionBlocks = 0;  // DoAction tags and clip action records
  int functions = 0;
  std::set<QString> names;  // instance names of placements

  // Uses find, so asking for an absent code does not add it to the map.
  int count(int code) const {
    const auto it = tagCounts.find(code);
    return it == tagCounts.end() ? 0 : it->second;
  }
};

// Checks one timeline and calls itself for sprites. `defined` is shared by all levels because
// character ids belong to the whole movie, while each timeline gets its own showFrames. It returns
// void because the ASSERT macros return from the function; a failed one ends only the timeline
// being walked.
void walkTimeline(const QString& movie, const QByteArray& data, const std::vector<Tag>& tags, int version,
                  std::set<int>& defined, Walk& w, int* showFrames) {
  for (const Tag& t : tags) {
    ++w.tagCounts[t.code];
    QString error;
    switch (t.code) {
      case 1:
        ++*showFrames;
        EXPECT_TRUE(t.body.isEmpty()) << movie;
        break;
      case 2:
      case 22:
      case 32: {
        ASSERT_GE(t.body.size(), 2) << movie;
        // Ids are stored low byte first. The casts keep bytes from 0x80 up from turning negative,
        // and the size check above makes both indexes valid.
        const int id = static_cast<unsigned char>(t.body[0]) | (static_cast<unsigned char>(t.body[1]) << 8);
        EXPECT_TRUE(defined.insert(id).second) << movie << ": character " << id << " defined twice";
        EXPECT_TRUE(swftest::checkShape(t.body, t.code, &error)) << movie << ": shape " << id << ": " << error;
        break;
      }
      case 39: {
        // The smallest sprite has a 2-byte id, a 2-byte frame count and a 2-byte End tag.
        ASSERT_GE(t.body.size(), 6) << movie;
        const int id = static_cast<unsigned char>(t.body[0]) | (static_cast<unsigned char>(t.body[1]) << 8);
        const int frames = static_cast<unsigned char>(t.body[2]) | (static_cast<unsigned char>(t.body[3]) << 8);
        // The nested tags start after the id and the frame count. Reading them from the whole file
        // keeps their offsets absolute, which the DoAction case relies on.
        const std::vector<Tag> inner = swftest::readTags(data, t.offset + 4, t.offset + t.body.size(), &error);
        EXPECT_TRUE(error.isEmpty()) << movie << ": sprite " << id << ": " << error;
        // Only these control tags may stand in a sprite, so a shape or another sprite defined
        // inside it is reported.
        for (const Tag& i : inner)
          EXPECT_TRUE(i.code == 0 || i.code == 1 || i.code == 12 || i.code == 26 || i.code == 28 || i.code == 43)
              << movie << ": tag " << i.code << " inside sprite " << id;
        int spriteFrames = 0;
        walkTimeline(movie, data, inner, version, defined, w, &spriteFrames);
        EXPECT_EQ(spriteFrames, frames) << movie << ": sprite " << id;
        // The id is added after the inner walk, so a sprite that places itself is reported as
        // placing an undefined character.
        EXPECT_TRUE(defined.insert(id).second) << movie << ": character " << id << " defined twice";
        break;
      }
      case 12: {
        ++w.actionBlocks;
        EXPECT_TRUE(swftest::checkActions(data, t.offset, t.offset + t.body.size(), true, &error, &w.functions))
            << movie << ": DoAction at byte " << t.offset << ": " << error;
        break;
      }
      case 26: {
        swftest::Placement p;
        EXPECT_TRUE(swftest::readPlacement(t.body, version, &p, &error)) << movie << ": " << error;
        // A placement without a character leaves -1 here and has nothing to look up. Because tags
        // are taken in file order, a character has to be defined before it is placed.
        if (p.character >= 0) {
          EXPECT_TRUE(defined.count(p.character))
              << movie << ": depth " << p.depth << " places undefined character " << p.character;
        }
        if (!p.name.isEmpty()) w.names.insert(p.name);
        for (const QByteArray& code : p.clipActionCode) {
          ++w.actionBlocks;
          // Each record's code is an array of its own, so byte positions in these messages count
          // from its start and not from the start of the file.
          EXPECT_TRUE(swftest::checkActions(code, 0, code.size(), true, &error, &w.functions))
              << movie << ": clip actions at depth " << p.depth << ": " << error;
        }
        break;
      }
      case 28:
        EXPECT_EQ(t.body.size(), 2) << movie;
        break;
      default:
        break;
    }
  }
}

// Problems become test failures and the walk goes on with what could be read. Only when there is
// no data at all does it return an empty Walk, whose first tag code is -1.
Walk walkMovie(const QString& movie, const QByteArray& file) {
  Walk w;
  QString error;
  const QByteArray data = swftest::uncompressed(file, &error);
  EXPECT_TRUE(error.isEmpty()) << movie << ": " << error;
  if (data.isEmpty()) return w;
  w.uncompressedSize = static_cast<int>(data.size());
  w.header = swftest::readHeader(data, &error);
  EXPECT_TRUE(error.isEmpty()) << movie << ": " << error;
  const std::vector<Tag> tags = swftest::readTags(data, w.header.tagsStart, data.size(), &error);
  EXPECT_TRUE(error.isEmpty()) << movie << ": " << error;
  // Stays -1 when not even one tag could be read.
  if (!tags.empty()) w.firstTagCode = tags.front().code;
  std::set<int> defined;
  walkTimeline(movie, data, tags, w.header.version, defined, w, &w.rootShowFrames);
  return w;
}

TEST(sampleGames, AreTheThreeMoviesOfTheGamesFolder) {
  const auto games = zumirel::swf::sampleGames();
  ASSERT_EQ(games.size(), 3u);
  EXPECT_EQ(games[0].first, "games/1.swf");
  EXPECT_EQ(games[1].first, "games/2.swf");
  EXPECT_EQ(games[2].first, "games/3.swf");
}

TEST(sampleGames, HeadersDescribeTheWholeFileAndThePlayerArea) {
  for (const auto& [name, bytes] : zumirel::swf::sampleGames()) {
    const Walk w = walkMovie(name, bytes);
    EXPECT_TRUE(w.header.signature == "FWS" || w.header.signature == "CWS") << name;
    EXPECT_GE(w.header.version, 6) << name;
    EXPECT_LE(w.header.version, 8) << name;
    // The length in the header is that of the inflated file, so it is compared with the size after
    // uncompressed; only an uncompressed movie must also match its own byte count.
    EXPECT_EQ(w.header.fileLength, static_cast<uint32_t>(w.uncompressedSize)) << name;
    if (w.header.signature == "FWS") {
      EXPECT_EQ(w.header.fileLength, static_cast<uint32_t>(bytes.size())) << name;
    }
    EXPECT_EQ(w.header.xmin, 0) << name;
    EXPECT_EQ(w.header.ymin, 0) << name;
    // Bounds are in twips, 20 to a pixel: 798 pixels are 15960.
    EXPECT_EQ(w.header.xmax, 798 * 20) << name;
    EXPECT_EQ(w.header.ymax, 580 * 20) << name;
    EXPECT_GE(w.header.fps, 24) << name;
    EXPECT_LE(w.header.fps, 30) << name;
    // The header counts the frames of the root timeline only; those of sprites are compared in
    // walkTimeline.
    EXPECT_EQ(w.header.frameCount, w.rootShowFrames) << name;
    EXPECT_GE(w.rootShowFrames, 1) << name;
  }
}

TEST(sampleGames, TagListsAreWellFormed) {
  for (const auto& [name, bytes] : zumirel::swf::sampleGames()) {
    const Walk w = walkMovie(name, bytes);
    // The FileAttributes tag has to come first from version 8 on; lower versions are not held to
    // it.
    if (w.header.version >= 8) {
      EXPECT_EQ(w.firstTagCode, zumirel::swf::tag::FileAttributes) << name;
    }
    EXPECT_EQ(w.count(zumirel::swf::tag::SetBackgroundColor), 1) << name;
    EXPECT_GT(w.count(zumirel::swf::tag::DefineShape3), 0) << name;
    EXPECT_GT(w.count(zumirel::swf::tag::DefineSprite), 0) << name;
    EXPECT_GT(w.count(zumirel::swf::tag::PlaceObject2), 0) << name;
  }
}

TEST(sampleGames, ActionBytecodeIsWellFormedAndDefinesTheGameLogic) {
  for (const auto& [name, bytes] : zumirel::swf::sampleGames()) {
    const Walk w = walkMovie(name, bytes);
    EXPECT_GE(w.count(zumirel::swf::tag::DoAction), 1) << name;
    // Counts functions in DoAction tags and clip actions together, nested ones included.
    EXPECT_GE(w.functions, 3) << name;  // the handlers of the game's clips
  }
}

TEST(sampleGames, NameTheClipsTheirScriptsDrive) {
  const auto games = zumirel::swf::sampleGames();
  ASSERT_EQ(games.size(), 3u);
  const Walk targets = walkMovie(games[0].first, games[0].second);
  const Walk fisher = walkMovie(games[1].first, games[1].second);
  const Walk shapes = walkMovie(games[2].first, games[2].second);
  // Names are collected from all timelines, so a clip may be placed on the root or in a sprite.
  for (const char* n : {"b0", "b5", "d0", "d1", "d2"}) EXPECT_TRUE(targets.names.count(n)) << n;
  for (const char* n : {"fish0", "fish4", "hook", "d2"}) EXPECT_TRUE(fisher.names.count(n)) << n;
  for (const char* n : {"shape0", "shape4", "happy"}) EXPECT_TRUE(shapes.names.count(n)) << n;
}

TEST(sampleGames, DifferFromEachOther) {
  const auto games = zumirel::swf::sampleGames();
  ASSERT_EQ(games.size(), 3u);
  EXPECT_NE(games[0].second, games[1].second);
  EXPECT_NE(games[0].second, games[2].second);
  EXPECT_NE(games[1].second, games[2].second);
}

TEST(sampleGames, AreTheSameBytesEveryTime) {
  const auto first = zumirel::swf::sampleGames();
  const auto second = zumirel::swf::sampleGames();
  ASSERT_EQ(first.size(), second.size());
  // The sizes are asserted equal first, which keeps second[i] in range.
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].second, second[i].second) << first[i].first;
}

TEST(SwfWriter, ResolvesForwardJumpsOfAnIfElse) {
  zumirel::swf::Actions a;
  a.if_(
      zumirel::swf::var("x") < 3, [](zumirel::swf::Actions& g) { g.stop(); },
      [](zumirel::swf::Actions& g) { g.play(); });
  // The first push is 3 bytes long: type 00, "x" and its closing zero. The second is 5: type 07
  // and four bytes. If jumps on a true value, so Not is needed to skip the then-branch when x < 3
  // fails. That branch is Stop (1 byte) and Jump (5), hence the offset 6; Play alone makes the
  // other offset 1.
  const QByteArray expected = QByteArray::fromHex(
      "960300"
      "007800"
      "1c"  // push "x"; GetVariable
      "960500"
      "0703000000"  // push 3
      "48"
      "12"  // Less2; Not
      "9d0200"
      "0600"  // If over the then-branch (stop + jump)
      "07"    // Stop
      "990200"
      "0100"  // Jump over the else-branch
      "06");  // Play
  EXPECT_EQ(a.code().toHex(), expected.toHex());
}

TEST(SwfWriter, ResolvesTheBackwardJumpOfALoop) {
  zumirel::swf::Actions a;
  a.while_(zumirel::swf::var("i") < 2, [](zumirel::swf::Actions& g) { g.set("i", zumirel::swf::var("i") + 1); });
  const QByteArray code = a.code();
  ASSERT_GT(code.size(), 5);
  // The jump that closes the loop fills the last five bytes: the code, two of length and two of
  // offset.
  EXPECT_EQ(static_cast<unsigned char>(code[code.size() - 5]), 0x99);
  // The cast to int16_t restores the sign of the offset once its two bytes are joined.
  const int offset = static_cast<int16_t>(static_cast<unsigned char>(code[code.size() - 2]) |
                                          (static_cast<unsigned char>(code[code.size() - 1]) << 8));
  // Offsets count from the end of the jump, which is the end of the code here, so reaching byte 0
  // takes minus the whole size.
  EXPECT_EQ(offset, -static_cast<int>(code.size()));  // back to the condition at the start
  QString error;
  // program() is used here because the check wants a closing End action, which code() does not
  // add.
  const QByteArray program = a.program();
  EXPECT_TRUE(swftest::checkActions(program, 0, program.size(), true, &error)) << error;
}

TEST(SwfWriter, RefusesAJumpToALabelNeverPlaced) {
  zumirel::swf::Actions a;
  const auto nowhere = a.label();
  a.jump(nowhere);
  // The label is looked up when the code is produced, so jump itself accepts one that has no place
  // yet.
  EXPECT_THROW(a.code(), std::logic_error);
}

TEST(SwfWriter, PushesDoublesHighHalfFirstAndWholeNumbersAsIntegers) {
  zumirel::swf::Actions a;
  a.push({0.5, 7, -1});
  // The length 0x17 is 23 = 9 + 5 + 9. 0.5 is 3FE00000 00000000, written as type 06 with the high
  // half first and each half in little-endian order. 7 goes out as an integer of type 07, while -1
  // is expected as a double, BFF00000 00000000.
  EXPECT_EQ(a.code().toHex(), QByteArray("961700"
                                         "060000e03f00000000"
                                         "0707000000"
                                         "060000f0bf00000000"));
}

TEST(SwfWriter, WritesAnUncompressedVersion6Movie) {
  zumirel::swf::Movie m(100, 50, 25, Qt::white, 6);
  zumirel::swf::Shape s;
  s.fill(Qt::red, 2, Qt::black).circle(0, 0, 10);
  s.stroke(3, Qt::blue).moveTo(-10, 0).curveTo(0, 20, 10, 0);
  const int shape = m.defineShape(s);
  // Two frames, one with the shape and one after its removal, so the walk meets placing, removing
  // and a sprite frame count other than 1.
  zumirel::swf::Timeline clip;
  clip.place(1, shape);
  clip.showFrame();
  clip.remove(1);
  clip.showFrame();
  const int sprite = m.defineSprite(clip);
  zumirel::swf::Placement p;
  p.depth = 3;
  p.character = sprite;
  p.matrix = zumirel::swf::Matrix::placed(50, 25, 1.5, 30);
  p.color = zumirel::swf::ColorTransform{1, 1, 1, 0.5, 10, 0, 0, 0};
  p.name = "spinner";
  zumirel::swf::Actions turn;
  turn.setMember(zumirel::swf::var("this"), "_rotation", zumirel::swf::var("this")["_rotation"] + 5);
  // One record for two events: the reader must find both in the union mask, yet counts a single
  // action block below.
  p.clipActions.push_back({zumirel::swf::event::EnterFrame | zumirel::swf::event::press, turn});
  m.place(p);
  m.showFrame();
  const QByteArray bytes = m.bytes(false);
  ASSERT_TRUE(bytes.startsWith("FWS"));
  const Walk w = walkMovie("tiny", bytes);
  EXPECT_EQ(w.header.version, 6);
  EXPECT_EQ(w.header.fileLength, static_cast<uint32_t>(bytes.size()));
  // 100 pixels at 20 twips each.
  EXPECT_EQ(w.header.xmax, 2000);
  EXPECT_EQ(w.header.ymax, 1000);
  EXPECT_EQ(w.header.fps, 25);
  // The two frames of the sprite do not count here.
  EXPECT_EQ(w.header.frameCount, 1);
  EXPECT_EQ(w.firstTagCode, zumirel::swf::tag::SetBackgroundColor);  // no FileAttributes before version 8
  EXPECT_EQ(w.actionBlocks, 1);
  EXPECT_TRUE(w.names.count("spinner"));
}

}  // namespace

namespace {

// Starts from bytecode that passes and changes one thing in each copy, so a rejection can be put
// down to that change.
TEST(SwfReader, RejectsDamagedBytecodeAndTagLists) {
  zumirel::swf::Actions a;
  a.if_(zumirel::swf::var("x") < 3, [](zumirel::swf::Actions& g) { g.stop(); });
  const QByteArray good = a.program();
  QString error;
  ASSERT_TRUE(swftest::checkActions(good, 0, good.size(), true, &error)) << error;

  QByteArray longPush = good;
  // The push then takes in the following byte, 1c, as the type of another value, which checkPush
  // does not know.
  longPush[1] = 4;  // the first push claims one byte more than it holds
  EXPECT_FALSE(swftest::checkActions(longPush, 0, longPush.size(), true, &error));

  QByteArray offTarget = good;
  const int ifAt = good.indexOf("\x9d\x02\x00");
  // indexOf gives -1 when the If is not found, which would make the index below point at a wrong
  // byte.
  ASSERT_GT(ifAt, 0);
  // The low byte of the offset comes after the action code and its two length bytes.
  offTarget[ifAt + 3] = 3;  // lands inside the next action
  EXPECT_FALSE(swftest::checkActions(offTarget, 0, offTarget.size(), true, &error));

  const QByteArray unended = good.left(good.size() - 1);
  EXPECT_FALSE(swftest::checkActions(unended, 0, unended.size(), true, &error));

  zumirel::swf::Movie m(10, 10, 24, Qt::black, 8);
  m.showFrame();
  const QByteArray movie = m.bytes(false);
  const swftest::Header h = swftest::readHeader(movie, &error);
  // The rejections above left their message in error, which would satisfy the last check on its
  // own.
  error.clear();
  // One byte less leaves half of the 2-byte End tag, so reading its head runs past the end.
  swftest::readTags(movie, h.tagsStart, movie.size() - 1, &error);  // the End tag cut off
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
