// The JSON form of a database: sections in file order, stable keys, type codes in hex.
#include "database_json.h"

#include <gtest/gtest.h>

#include <sstream>

#include "sample_database.h"

namespace brix {
namespace {

TEST(DatabaseJsonTest, SectionsInFileOrderWithHexCodes) {
  const nlohmann::ordered_json j = DatabaseToJson(testing::SampleDatabase());
  std::vector<std::string> keys;
  for (const auto& item : j.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"target_types", "pc_types", "trace_classes", "module_table",
                                            "l1_modules", "ps_traces", "global_vars", "union_tags",
                                            "union_tag_fields"}));
  const auto& member = j["target_types"]["structs"]["S"]["members"][0];
  EXPECT_EQ(member["type"], 0x00020021u);
  EXPECT_EQ(member["type_hex"], "0x00020021");
  EXPECT_EQ(member["dims"], nlohmann::ordered_json::array({4, 2}));
  EXPECT_EQ(j["target_types"]["description"]["default_enum_type_hex"], "0x8008");
  EXPECT_EQ(j["target_types"]["enums"]["E"]["enumerators"][0], nlohmann::ordered_json::array({"E_B", -7}));
  // Numeric keys in ascending numeric order, as in the file.
  std::vector<std::string> ids;
  for (const auto& item : j["target_types"]["messages"].items()) ids.push_back(item.key());
  EXPECT_EQ(ids, (std::vector<std::string>{"5", "2147483649"}));
  EXPECT_EQ(j["union_tag_fields"][1]["tag_value"], 0xFFFFFFFFu);
  EXPECT_EQ(j["module_table"]["nvram_items"]["NVRAM_EF_X_LID"]["fields"]["4"][0]["values"][1],
            nlohmann::ordered_json::array({1, "1:on"}));
  // Same database, same text.
  EXPECT_EQ(j.dump(), DatabaseToJson(testing::SampleDatabase()).dump());
}

// The text is written value by value; it must be exactly nlohmann's own indented dump of the same
// value, also for texts that need escaping or hold invalid UTF-8 (shown as U+FFFD).
TEST(DatabaseJsonTest, StreamedTextIsTheIndentedDump) {
  Database db = testing::SampleDatabase();
  const std::vector<std::string> texts = {"", "plain", "quote\"back\\slash", "tab\tline\ncr\r", "\x01\x1f\x7f",
                                          "caf\xc3\xa9 \xe2\x82\xac", "bad\xff\xc3", "\xed\xa0\x80"};
  StructInfo& s = db.target_types.structs.begin()->second;
  for (const std::string& text : texts) {
    FieldInfo f = s.members.front();
    f.name = text;
    f.type_name = text;
    f.note = text;
    f.dims.clear();
    s.members.push_back(f);
    StructInfo keyed = s;
    keyed.name = text;
    db.pc_types.unions[text] = keyed;
    db.pc_types.enum_values[text] = -2147483647 - 1;
    db.target_types.enums.begin()->second.enumerators.emplace_back(text, 2147483647);
    db.target_types.typedefs[text] = f;
    db.global_vars[text].field = f;
  }
  db.pc_types.structs.clear();  // an empty map is "{}"
  std::ostringstream streamed;
  WriteDatabaseJson(streamed, db);
  EXPECT_EQ(streamed.str(), DatabaseToJson(db).dump(2, ' ', false) + "\n");
  EXPECT_NE(streamed.str().find("\"bad\xef\xbf\xbd\xef\xbf\xbd\""), std::string::npos);
  EXPECT_NE(streamed.str().find("\"quote\\\"back\\\\slash\""), std::string::npos);
}

}  // namespace
}  // namespace brix
