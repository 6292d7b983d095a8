/*
 * Receives links opened on the device, acts on the invitations and rewards in them, and makes new
 * short links. An arriving link is checked against the game's domains and queued; once
 * StartURLHandler has run, HandleURL reads it and starts a coroutine for each usable value. Those
 * coroutines ask the server and record the link in handled_ when it has answered, so a link is not
 * acted on again for the same player. Going the other way, GenerateLink builds the address and
 * CreateLink posts it to the short link service.
 */
#include "social/dynamic_link_controller.h"

#include <memory>

#include "backend/database_manager.h"
#include "backend/database_reference.h"
#include "backend/json_form_impl.h"
#include "backend/link_service.h"
#include "engine/log.h"
#include "platform/deep_links.h"
#include "platform/settings.h"
#include "platform/system_services.h"
#include "platform/web_requests.h"
#include "player/common_data.h"
#include "player/db_user.h"
#include "player/player_api.h"
#include "player/user_fortune_data.h"
#include "social/dynamic_link_records.h"
#include "social/event_controller.h"
#include "social/link_address.h"
#include "ui/dialog_controller.h"
#include "ui/screen_controller.h"
#include "ui/text_format.h"
#include "ui/text_utils.h"

namespace lex {

namespace {

const char* kLog = "links";
// Links kept waiting at most; more are dropped, so a flood of links cannot grow without end.
constexpr size_t kMaxAwaitingLinks = 100;

std::string Localized(const std::string& key) { return TextUtils::GetLocalText(key); }

void Oops(const std::string& textKey) {
  if (DialogController::instance)
    DialogController::instance->GeneralDialog(Localized("OOPS_DIALOG_TITLE"), Localized(textKey), true);
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The short link in the service's answer, or the localized "ERROR_LINK" text.
std::string ShortLinkFrom(const std::string& answer) {
  // Stays empty for an empty answer, text that is not JSON or JSON of another shape. Each of these
  // becomes an empty link, fails the prefix test below and ends as the error text, as does a
  // transport error handed over by Post.
  std::optional<ShortDynamicLink> parsed;
  if (!answer.empty()) {
    std::shared_ptr<JsonValue> json = ParseJson(answer);
    std::string error;
    if (json) parsed = FromJsonValue<ShortDynamicLink>(*json, error);
  }
  const std::string link = parsed ? parsed->shortLink.value_or("") : "";
  if (link.rfind("https://", 0) != 0 && link.rfind("http://", 0) != 0) {
    engine::LogWarning(kLog, "no short link came back: " + answer.substr(0, 200));
    return Localized("ERROR_LINK");
  }
  return link;
}

// Pays a reward the server has already counted as taken: by the card's button, or by closing
// the card, or at once when another card of the same picture stands in its way.
void OfferRedeemedReward(const std::string& kind, double amount) {
  DialogController* dialogs = DialogController::instance.get();
  if (kind == "coins") {
    const float coins = static_cast<float>(amount);
    auto pay = [coins] { PlayerAPI::AddCoins(coins, true, true); };
    // A missing dialog controller is tested first and leads to payment at once, since the server
    // will not pay this code again.
    if (!dialogs || !dialogs->PromotionDialog(Localized("REWARD"), dialogs->coinsEffects, Localized("TAKE_REWARD"), coins,
                                              std::nullopt, std::nullopt, std::nullopt, Localized("GET"), pay, pay))
      pay();
    return;
  }
  // A fraction is cut off, so 2.9 becomes 2 spins. Every kind other than "coins" arrives here.
  const int spins = static_cast<int>(amount);
  auto add = [spins] { UserFortuneData::ChangeFortuneSpin(spins); };
  // The button leads to the fortune area and hands the payment on to it, while closing the card
  // adds the spins on the spot.
  auto goAndAdd = [add] {
    if (ScreenController::instance) ScreenController::instance->GoToFortuneArea(add);
    else add();
  };
  if (!dialogs || !dialogs->PromotionDialog(Localized("REWARD"), dialogs->spinEffects, Localized("TAKE_REWARD"),
                                            static_cast<float>(spins), std::nullopt, std::nullopt, std::nullopt,
                                            Localized("GET"), goAndAdd, add))
    add();
}

}  // namespace

void DynamicLinkController::Awake() { RegisterInstance(this); }

// --- receiving links

void DynamicLinkController::InitDynamicLink() {
  // The listener can be called after this object is gone, so it holds a reference it can test
  // instead of a bare this.
  engine::Ref<DynamicLinkController> self(this);
  platform::DeepLinks::Get().Listen([self](const std::string& url) {
    if (self) self->OnDynamicLink(url);
  });
}

void DynamicLinkController::OnDynamicLink(const std::string& url) {
  // The text is cut before logging because the link has not been checked yet and may be of any
  // length.
  engine::LogInfo(kLog, "link received: " + link_address::ForLog(url.substr(0, link_address::kMaxLinkLength)));
  if (url.empty()) return;
  if (std::optional<std::string> why = link_address::WhyNotOurs(url, LinkDomains())) {
    engine::LogWarning(kLog, "link ignored: " + *why);
    return;
  }
  if (awaitingLinks.size() >= kMaxAwaitingLinks) {
    engine::LogWarning(kLog, "link ignored: " + std::to_string(kMaxAwaitingLinks) + " links wait already");
    return;
  }
  // Queued before it is handled: a link that comes before StartURLHandler, before there is a
  // player or while the server is out of reach can be taken up by a later StartURLHandler call.
  awaitingLinks.push_back(url);
  if (handlerStarted_) HandleURL(url);
}

void DynamicLinkController::StartURLHandler() {
  handlerStarted_ = true;
  // Loops over a copy, because a link arriving during the loop would append to awaitingLinks and
  // could invalidate its iterators. Links already in handled_ are passed over by HandleURL.
  for (const std::string& url : std::vector<std::string>(awaitingLinks)) HandleURL(url);
}

// The player's id is part of the key, so the same link can still be acted on for another account
// in the same session.
std::string DynamicLinkController::HandledKey(const std::string& url) {
  return (CommonData::dbUser ? CommonData::dbUser->UserId() : std::string()) + " " + url;
}

void DynamicLinkController::HandleURL(const std::string& url) {
  // Returns without marking the link, and has to come before HandledKey, which would otherwise
  // build a key with an empty id.
  if (!CommonData::dbUser) {
    engine::LogInfo(kLog, "the link waits for a player: " + link_address::ForLog(url));
    return;
  }
  const std::string key = HandledKey(url);
  if (handled_.count(key)) return;
  // A short link says nothing about its contents, so it is resolved by the server first and its
  // target comes back through HandleURL.
  if (std::optional<std::string> code = link_address::ShortLinkCode(url)) {
    StartCoroutine(HandleShortLinkIE(*code, key));
    return;
  }
  // One link may carry an invitation and rewards together. The handled_ check above is made once
  // for the whole link, so the parts do not block one another. A value of the wrong form still
  // sets this flag, as it gets its own warning.
  bool carriesSomething = false;
  if (Contains(url, INVITED_BY)) {
    const std::string inviterId = GetURLValue(url, INVITED_BY);
    carriesSomething = !inviterId.empty();
    if (!inviterId.empty() && !link_address::IsPlayerKey(inviterId))
      engine::LogWarning(kLog, "the invitation names no player key: " + inviterId.substr(0, 64));
    else if (!inviterId.empty())
      StartCoroutine(HandleInvitation(inviterId, key));
  }
  for (const char* kind : {COINS_REWARD, SPINS_REWARD}) {
    if (!Contains(url, kind)) continue;
    const std::string code = GetURLValue(url, kind);
    if (code.empty()) continue;
    carriesSomething = true;
    // The form is checked on the device, so a malformed code is not sent to the server.
    if (link_address::IsRewardCode(code)) StartCoroutine(HandleRewardIE(kind, code, key));
    else engine::LogWarning(kLog, "the reward link pays nothing: \"" + code.substr(0, 64) + "\" is not a reward code");
  }
  if (!carriesSomething) {
    engine::LogWarning(kLog, "the link carries nothing the game knows: " + link_address::ForLog(url));
    // Marked here because no coroutine was started that could do it later.
    handled_.insert(key);
  }
}

std::string DynamicLinkController::GetURLValue(const std::string& url, const std::string& key) {
  if (url.empty() || key.empty()) return {};
  // The key must occur exactly once. For "?code=abc&x=1" and the key "code" the second piece is
  // "=abc&x=1"; the "&" stands at index 4, so 3 characters from index 1 give "abc". With no "&" or
  // "#" the count is huge and substr stops at the end of the text.
  std::vector<std::string> pieces = TextUtils::SplitText(url, key);
  if (pieces.size() != 2 || pieces[1].empty() || pieces[1][0] != '=') return {};
  // The value ends where the next parameter or the fragment begins.
  return pieces[1].substr(1, pieces[1].find_first_of("&#") - 1);
}

// The strings are taken by value because the coroutine goes on after HandleURL has returned and
// its local strings are gone.
engine::Step DynamicLinkController::HandleInvitation(std::string inviterId, std::string handledKey) {
  std::shared_ptr<DBUser> user = CommonData::dbUser;
  // Covers a player's own invitation and one who was invited before. The link is marked, since
  // asking again would not change the outcome.
  if (inviterId.empty() || !user || user->UserId() == inviterId || user->WasInvited()) {
    engine::LogInfo(kLog, "the invitation does not apply to this player");
    handled_.insert(handledKey);
    co_return;
  }
  // Only a player who is registering just now can accept; others are told so without a request to
  // the server.
  if (!CommonData::isRegistering) {
    handled_.insert(handledKey);
    Oops("NOT_REGISTER_INVITE");
    co_return;
  }
  AcceptedInvitation answer = co_await LinkService::AcceptInvitation(inviterId);
  // Status 0 means that no server answer came, so the link stays unmarked and can be tried again.
  if (answer.status == 0) {
    engine::LogWarning(kLog, "the invitation waits for the server: " + answer.error);
    co_return;
  }
  handled_.insert(handledKey);
  if (!answer.Ok()) {
    // The server tells a player who is not new (403) as the game itself would.
    if (answer.status == 403) Oops("NOT_REGISTER_INVITE");
    co_return;
  }
  user->SetWasInvited(true);
  // The account may have changed during the wait. The flag is set on the user who accepted, but
  // SaveUser takes no user, so it is called only when that user is still the current one.
  if (CommonData::dbUser == user) PlayerAPI::SaveUser();
  if (DialogController::instance)
    DialogController::instance->GeneralDialog(Localized("SUCCESS_DIALOG_TITLE"),
                                              FormatText(Localized("SUCCESSFULLY_INVITED"), {answer.inviterName}), false);
  EventController::UserInviteRegisterLog(inviterId);
}

engine::Step DynamicLinkController::HandleRewardIE(std::string kind, std::string code, std::string handledKey) {
  RewardRedemption answer = co_await LinkService::RedeemRewardLink(code);
  if (answer.status == 0) {
    engine::LogWarning(kLog, "the reward link waits for the server: " + answer.error);
    co_return;
  }
  // Marked on any real answer, including a refusal, so a spent or expired code is not sent again
  // for this player.
  handled_.insert(handledKey);
  if (answer.status == 409 || answer.status == 410) {
    Oops(answer.status == 409 ? "REWARD_ALREADY_TAKEN" : "REWARD_LINK_EXPIRED");
    co_return;
  }
  if (!answer.Ok()) {
    engine::LogWarning(kLog, "the " + kind + " link pays nothing: " + answer.error);
    co_return;
  }
  engine::LogInfo(kLog, "the reward link pays " + TextUtils::ShortestDecimal(answer.amount) + " " + answer.kind);
  // What is paid comes from the server's answer. The kind written in the link is used only for the
  // log line above, so editing the link does not change the reward.
  OfferRedeemedReward(answer.kind, answer.amount);
}

engine::Step DynamicLinkController::HandleShortLinkIE(std::string code, std::string handledKey) {
  ResolvedShortLink answer = co_await LinkService::ResolveShortLink(code);
  if (answer.status == 0) {
    engine::LogWarning(kLog, "the short link waits for the server: " + answer.error);
    co_return;
  }
  handled_.insert(handledKey);
  if (!answer.Ok()) co_return;
  // The first check covered only the short link itself, so its target has to pass the same domain
  // test before it is read.
  if (std::optional<std::string> why = link_address::WhyNotOurs(answer.link, LinkDomains())) {
    engine::LogWarning(kLog, "the short link leads elsewhere: " + *why);
    co_return;
  }
  // Only one step is followed, which rules out chains and loops of short links.
  if (link_address::ShortLinkCode(answer.link)) {
    engine::LogWarning(kLog, "the short link leads to another short link");
    co_return;
  }
  // The target gets its own key in handled_, so two short links to the same target share one
  // outcome once it is recorded.
  HandleURL(answer.link);
}

// Offers coins that only the card's button pays; unlike OfferRedeemedReward it hands over no close
// action and does nothing without a dialog controller.
void DynamicLinkController::HandleCoinsReward(float coins) {
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs) return;
  dialogs->PromotionDialog(Localized("REWARD"), dialogs->coinsEffects, Localized("TAKE_REWARD"), coins, std::nullopt,
                           std::nullopt, std::nullopt, Localized("GET"), [coins] { PlayerAPI::AddCoins(coins, true, true); });
}

void DynamicLinkController::HandleSpinsReward(int spins) {
  DialogController* dialogs = DialogController::instance.get();
  if (!dialogs) return;
  dialogs->PromotionDialog(Localized("REWARD"), dialogs->spinEffects, Localized("TAKE_REWARD"), static_cast<float>(spins),
                           std::nullopt, std::nullopt, std::nullopt, Localized("GET"), [spins] {
                             if (ScreenController::instance)
                               ScreenController::instance->GoToFortuneArea(
                                   [spins] { UserFortuneData::ChangeFortuneSpin(spins); });
                           });
}

// --- making links

std::vector<std::string> DynamicLinkController::LinkDomains() {
  // The order matters: GenerateLink and CreateLink use the first entry unless it is empty and then
  // the second, while received links are checked against the whole list.
  return {platform::Settings::Current().String("linkDomain"), Localized("DYNAMIC_LINK_PREFIX")};
}

void DynamicLinkController::GenerateLink(const std::string& linkType, std::function<void(std::string)> callback) {
  std::vector<std::string> domains = LinkDomains();
  std::string link = domains[0].empty() ? domains[1] : domains[0];
  if (linkType == INVITED_BY) {
    const std::string userId = CommonData::dbUser ? CommonData::dbUser->UserId() : std::string();
    // Without an id the link would invite on behalf of nobody, so the callback gets the error
    // text, and this time only one call.
    if (userId.empty()) {
      engine::LogWarning(kLog, "an invitation link needs a player");
      if (callback) callback(Localized("ERROR_LINK"));
      return;
    }
    link += std::string("?") + INVITED_BY + "=" + userId;
  }
  CreateLink(link, std::move(callback));
}

void DynamicLinkController::CreateLink(const std::string& generatedLink, std::function<void(std::string)> callback) {
  const platform::Settings& settings = platform::Settings::Current();
  LongDynamicLink request;
  const std::string identifier = platform::App::Get().Identifier();
  std::vector<std::string> domains = LinkDomains();
  request.dynamicLinkInfo.domainUriPrefix = domains[0].empty() ? domains[1] : domains[0];
  request.dynamicLinkInfo.link = "https://" + generatedLink;
  request.dynamicLinkInfo.androidInfo.androidPackageName = identifier;
  request.dynamicLinkInfo.iosInfo.iosBundleId = identifier;
  request.dynamicLinkInfo.iosInfo.iosAppStoreId = Localized("APPSTORE_ID");
  request.dynamicLinkInfo.navigationInfo.enableForcedRedirect = true;
  // The key is encoded so that reserved characters in it cannot break up the query.
  const std::string endpoint = settings.String("shortLinksUrl", DatabaseManager::GetDatabaseURL()) +
                               "/v1/shortLinks?key=" + EncodeUrlComponent(settings.String("webApiKey"));
  // The empty text first: the request is on its way (its answer may come at once).
  if (callback) callback("");
  // This is the callback's second call, with either the short link or the localized error text, so
  // callers must expect to be called twice.
  Post(endpoint, DatabaseManager::GetJSON(request), [callback](std::string answer) {
    if (callback) callback(ShortLinkFrom(answer));
  });
}

void DynamicLinkController::Post(const std::string& url, const std::string& bodyJsonString,
                                 std::function<void(std::string)> callback) {
  platform::HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.headers.emplace_back("Content-Type", "application/json");
  request.body = bodyJsonString;
  platform::Web::Get().Send(std::move(request)).ContinueWith([callback](const engine::Task<platform::HttpResponse>& sent) {
    const platform::HttpResponse response = sent.Result();
    // A transport error is passed on as if it were the answer, and the HTTP status is not looked
    // at; telling a usable answer from an error is left to the callback.
    if (callback) callback(response.error.empty() ? response.body : response.error);
  });
}

}  // namespace lex

// LongDynamicLink is written out as JSON in CreateLink, and ShortDynamicLink is read back in
// ShortLinkFrom.
LEX_JSON_FORM(lex::LongDynamicLink);
LEX_JSON_FORM(lex::ShortDynamicLink);
