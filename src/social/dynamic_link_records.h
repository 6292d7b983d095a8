// The request and answer records of the short-link service: the long link the game asks to
// shorten (LongDynamicLink and the records it holds) and the member read from the answer
// (ShortDynamicLink). JSON keys are the field names.
#pragma once

#include <optional>
#include <string>

namespace lex {

// Fields lists the members once for whatever visitor `v` is passed in. `Self` deduces to a const
// or a mutable record, so one listing can serve code that writes a record and code that fills one.
struct AndroidInfo {
  static constexpr const char* kRecordName = "AndroidInfo";
  // Optional, so that a member nobody set can be told from one set to an empty text.
  std::optional<std::string> androidPackageName;

  static AndroidInfo ForReading() { return {}; }
  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    v.Field("androidPackageName", self.androidPackageName);
  }
};

struct IOSInfo {
  static constexpr const char* kRecordName = "IOSInfo";
  std::optional<std::string> iosBundleId;
  std::optional<std::string> iosAppStoreId;

  static IOSInfo ForReading() { return {}; }
  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    v.Field("iosBundleId", self.iosBundleId);
    v.Field("iosAppStoreId", self.iosAppStoreId);
  }
};

struct NavigationInfo {
  static constexpr const char* kRecordName = "NavigationInfo";
  // A plain bool, unlike the optional texts around it: it has a value, false, even when nobody set
  // it.
  bool enableForcedRedirect = false;

  static NavigationInfo ForReading() { return {}; }
  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    v.Field("enableForcedRedirect", self.enableForcedRedirect);
  }
};

struct DynamicLinkInfo {
  static constexpr const char* kRecordName = "DynamicLinkInfo";
  std::optional<std::string> domainUriPrefix;
  std::optional<std::string> link;
  // The three inner records are held by value, so they exist even when nothing was put in them;
  // only their own texts can be unset.
  AndroidInfo androidInfo;
  IOSInfo iosInfo;
  NavigationInfo navigationInfo;

  static DynamicLinkInfo ForReading() { return {}; }
  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    // The visitor gets the quoted key, not the C++ name, so renaming a member leaves the key as it
    // was. A new member has to be added here too, or the visitor never meets it.
    v.Field("domainUriPrefix", self.domainUriPrefix);
    v.Field("link", self.link);
    v.Field("androidInfo", self.androidInfo);
    v.Field("iosInfo", self.iosInfo);
    v.Field("navigationInfo", self.navigationInfo);
  }
};

struct LongDynamicLink {
  static constexpr const char* kRecordName = "LongDynamicLink";
  DynamicLinkInfo dynamicLinkInfo;

  static LongDynamicLink ForReading() { return {}; }
  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    v.Field("dynamicLinkInfo", self.dynamicLinkInfo);
  }
};

struct ShortDynamicLink {
  static constexpr const char* kRecordName = "ShortDynamicLink";
  // Empty until a reader fills it, so check that it holds a value before using the link.
  std::optional<std::string> shortLink;

  static ShortDynamicLink ForReading() { return {}; }
  template <class Self, class V>
  static void Fields(Self& self, V& v) {
    v.Field("shortLink", self.shortLink);
  }
};

}  // namespace lex
