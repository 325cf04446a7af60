// The JSON form of a database: sections in file order, stable keys, type codes in hex.
#include "database_json.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace brix
