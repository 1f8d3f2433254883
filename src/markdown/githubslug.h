#pragma once

#include <string>
#include <string_view>
#include <vector>

// The anchor GitHub gives a heading with this text (UTF-8, as rendered:
// markup gone, entities decoded): lower-cased with Unicode's full case
// mapping; letters, marks, decimal and letter numbers, '_' and the other
// connector punctuation, '-' and alphabetic symbols kept; each space becomes
// '-'; everything else (punctuation, symbols and emoji, controls, other
// spaces) dropped. Invalid UTF-8 counts as U+FFFD, which is dropped.
std::string githubHeadingSlug(std::string_view headingText);

// The anchors of a document's headings, from their slugs in document order:
// a slug already taken gets "-1", "-2", ... (the first free one, counting per
// slug) as GitHub does.
std::vector<std::string> uniqueHeadingAnchors(const std::vector<std::string> &slugs);
