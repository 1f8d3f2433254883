#pragma once

// The maker's name and web addresses, shown on the About page and in the
// status bar and handed to the browser. Kept here, in one place, so a
// re-branded build changes one file.
namespace MakerSettings {

inline constexpr char Name[] = "Korvel Software";
inline constexpr char Line[] = "(c) Korvel Software 2025-2026";
inline constexpr char SiteURL[] = "http://www.korvel.example/";
inline constexpr char ForumURL[] = "http://forum.korvel.example/";
inline constexpr char VersionPageHost[] = "www.korvel.example";

} // namespace MakerSettings
