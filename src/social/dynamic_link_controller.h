// DynamicLinkController: invitation links and reward links. It makes the player's invitation
// link (a short link of our server), collects the links that open the game, and turns each
// into what it stands for. Trust lies with the server: an invitation is accepted by the
// server, which checks it and credits the inviter once; a reward link is redeemed with the
// server, which answers what it pays (once per player). A link never pays what it says
// itself, so a hand-made "coinsreward=1000000" pays nothing and the log says why. The reward
// pushes of the operators offer their rewards through the same cards.
//
// Links wait in `awaitingLinks` until the map has opened in a start-up run (StartURLHandler);
// one that comes while the game is up after that is handled at once. A link is handled once
// for each player record in a process: a later start-up run of the same player skips it.
// Links that are not ours, too long or malformed are dropped with a log line.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/step.h"
#include "ui/game_behaviour.h"

namespace lex {

class DynamicLinkController : public engine::ComponentOf<DynamicLinkController, GameBehaviour>,
                              public SingleInstance<DynamicLinkController> {
 public:
  static constexpr const char* INVITED_BY = "invited_by";
  static constexpr const char* COINS_REWARD = "coinsreward";
  static constexpr const char* SPINS_REWARD = "spinsreward";
  static constexpr const char* NONE = "none";

  std::string KindName() const override { return "DynamicLinkController"; }
  void Awake() override;

  std::vector<std::string> awaitingLinks;

  // --- receiving links
  // Listens to the platform's links (once per process, when the hosted services first start).
  void InitDynamicLink();
  void OnDynamicLink(const std::string& url);
  // Handles every waiting link (once per start-up run, when the map has opened).
  void StartURLHandler();
  void HandleURL(const std::string& url);
  // The value after `key=` up to the next parameter; nothing unless the key occurs exactly once.
  static std::string GetURLValue(const std::string& url, const std::string& key);
  // Accepted by the server; marks the link of `handledKey` handled once the server answered.
  engine::Step HandleInvitation(std::string inviterId, std::string handledKey = "");
  // The reward cards: their button pays `coins`, or opens the fortune area and adds `spins`.
  static void HandleCoinsReward(float coins);
  static void HandleSpinsReward(int spins);

  // --- making links
  // The player's link of `linkType` ("invited_by", or "none" for the bare domain): `callback`
  // gets an empty text at once, then the short link or the localized "ERROR_LINK" text.
  void GenerateLink(const std::string& linkType, std::function<void(std::string)> callback);
  void CreateLink(const std::string& generatedLink, std::function<void(std::string)> callback);
  // POST of a JSON body; `callback` gets the answer's body, or the network error.
  static void Post(const std::string& url, const std::string& bodyJsonString, std::function<void(std::string)> callback);

  // The hosts of our links: the "linkDomain" setting and the "DYNAMIC_LINK_PREFIX" text.
  static std::vector<std::string> LinkDomains();
  // Whether the map has opened in this run, so that new links are handled as they come.
  bool IsHandlingLinks() const { return handlerStarted_; }

 private:
  engine::Step HandleRewardIE(std::string kind, std::string code, std::string handledKey);
  engine::Step HandleShortLinkIE(std::string code, std::string handledKey);
  // "userId url": the key under which a link counts as handled for the current player.
  static std::string HandledKey(const std::string& url);

  std::set<std::string> handled_;
  bool handlerStarted_ = false;
};

}  // namespace lex
