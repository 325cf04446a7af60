// Keyed insertion into the union-tag tables.
#include "database.h"

namespace brix {

bool Database::AddUnionTag(const UnionTagDecl& decl) {
  return union_tags.emplace(UnionTagKey{decl.struct_name, decl.union_field}, decl).second;
}

bool Database::AddUnionTagCase(const UnionTagCase& c) {
  return union_tag_fields.emplace(UnionTagCaseKey{c.struct_name, c.tag_field, c.tag_value}, c).second;
}

}  // namespace brix
