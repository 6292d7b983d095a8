// The operator console: one page per task, drawn from the server's operations. Every text that
// comes from the server is put into the page as text (never as markup), so what players wrote
// shows as they wrote it.
'use strict';

const state = {csrf: '', name: ''};

// --- Small helpers -------------------------------------------------------------------------

function h(tag, props, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(props || {})) {
    if (value === undefined || value === null || value === false) continue;
    if (key === 'class') node.className = value;
    else if (key.startsWith('on')) node.addEventListener(key.slice(2), value);
    else if (key === 'value') node.value = value;
    else if (key === 'checked') node.checked = value;
    else node.setAttribute(key, value === true ? '' : value);
  }
  for (const child of children.flat()) {
    if (child === null || child === undefined || child === false) continue;
    node.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
  return node;
}

function when(ms) {
  if (!ms) return '—';
  const date = new Date(Number(ms));
  return isNaN(date) ? String(ms) : date.toISOString().replace('T', ' ').slice(0, 16);
}

function toast(text, bad) {
  const box = document.getElementById('toast');
  box.textContent = text;
  box.className = bad ? 'toast bad' : 'toast';
  box.hidden = false;
  clearTimeout(toast.timer);
  toast.timer = setTimeout(() => { box.hidden = true; }, 4000);
}

class OperationError extends Error {
  constructor(body, status) {
    super(body.error || ('The server answered ' + status));
    this.body = body;
    this.status = status;
  }
}

// Runs a server operation; `payload` (a File) makes it an upload.
async function op(name, params, payload) {
  const headers = {'X-CSRF-Token': state.csrf};
  let url = '/console/api/op/' + name;
  let body;
  if (payload) {
    url += '?params=' + encodeURIComponent(JSON.stringify(params || {}));
    headers['Content-Type'] = 'application/octet-stream';
    body = payload;
  } else {
    headers['Content-Type'] = 'application/json';
    body = JSON.stringify(params || {});
  }
  const answer = await fetch(url, {method: 'POST', headers, body});
  if (answer.status === 401) { window.location.replace('/console/'); throw new OperationError({error: 'Signed out'}, 401); }
  const result = await answer.json().catch(() => ({error: 'Unreadable answer'}));
  if (!answer.ok) throw new OperationError(result, answer.status);
  return result;
}

function errorBox(error) {
  const box = h('div', {class: 'form-error', role: 'alert'}, error.message);
  if (error.body && Array.isArray(error.body.problems) && error.body.problems.length > 1)
    box.append(h('ul', {}, error.body.problems.map((p) => h('li', {}, p))));
  return box;
}

// A form whose submit runs `action`; its result or error shows under it.
function form(fields, buttonText, action, buttonClass) {
  const status = h('div', {});
  const button = h('button', {class: 'button ' + (buttonClass || 'primary'), type: 'submit'}, buttonText);
  const node = h('form', {class: 'stack', onsubmit: async (event) => {
    event.preventDefault();
    status.replaceChildren();
    button.disabled = true;
    try {
      const message = await action();
      if (message) status.append(h('div', {class: 'form-ok'}, message));
    } catch (error) {
      status.append(errorBox(error));
    }
    button.disabled = false;
  }}, fields, h('div', {}, button), status);
  return node;
}

function field(label, input) { return h('label', {}, label, input); }
function check(label, input) { return h('label', {class: 'check'}, input, label); }

function table(columns, rows, onRow) {
  if (!rows.length) return h('p', {class: 'empty'}, 'Nothing here yet.');
  return h('div', {class: 'table-wrap'}, h('table', {},
    h('thead', {}, h('tr', {}, columns.map((c) => h('th', {class: c.num ? 'num' : null}, c.title)))),
    h('tbody', {}, rows.map((row) => h('tr', {class: onRow ? 'clickable' : null, onclick: onRow ? () => onRow(row) : null},
      columns.map((c) => h('td', {class: c.num ? 'num' : null}, c.cell(row))))))));
}

function card(title, ...children) { return h('section', {class: 'card'}, title ? h('h2', {}, title) : null, children); }
function head(title, subtitle, ...actions) {
  return h('div', {class: 'page-head'}, h('div', {}, h('h1', {}, title), subtitle ? h('p', {class: 'muted'}, subtitle) : null), h('div', {class: 'row'}, actions));
}
function badge(text, kind) { return h('span', {class: 'badge ' + (kind || '')}, text); }
function fact(label, value) { return h('div', {class: 'fact'}, h('span', {}, label), h('b', {}, value === null || value === undefined ? '—' : String(value))); }

// --- Players ---------------------------------------------------------------------------------

async function playersPage(page, params) {
  const by = h('select', {}, ['any', 'name', 'userId', 'deviceId', 'fbId', 'appleId'].map((v) => h('option', {value: v}, v === 'any' ? 'Any id or name' : v)));
  const q = h('input', {id: 'player-query', placeholder: 'A name (from its start), a user id, a device id…', value: params.q || ''});
  const results = h('div', {});
  const find = async () => {
    const found = await op('players.find', {by: by.value, q: q.value});
    results.replaceChildren(table([
      {title: 'Name', cell: (p) => p.Username || '—'},
      {title: 'User id', cell: (p) => h('span', {class: 'mono'}, p.userId)},
      {title: 'Level', num: true, cell: (p) => (p.CurrentLevel ?? 0) + 1},
      {title: 'Coins', num: true, cell: (p) => Math.round(p.Coins ?? 0)},
      {title: '', cell: (p) => [p.IsVIP ? badge('VIP', 'vip') : null, ' ', p.BlockUser ? badge('blocked', 'bad') : null]},
    ], found.players, (p) => { location.hash = '#/players/' + encodeURIComponent(p.userId); }));
  };
  const search = form(h('div', {class: 'row'}, field('Find by', by), field('Search', q)), 'Find', find);
  page.append(head('Players', 'Find a player by name or by any id the game knows them by.'), card(null, search), card('Results', results));
  if (params.q) await find();
  else results.append(h('p', {class: 'empty'}, 'Type a name or an id above.'));
}

async function playerPage(page, userId) {
  const data = await op('players.get', {userId});
  const r = data.record;
  page.append(head(r.Username || 'Player', 'User id ' + userId,
    h('a', {class: 'button', href: '#/players'}, '← All players')));
  page.append(card('Record', h('div', {class: 'facts'},
    fact('Level', (r.CurrentLevel ?? 0) + 1), fact('Coins', Math.round(r.Coins ?? 0)), fact('Daily levels', r.DailyLevelNum ?? 0),
    fact('VIP levels', r.VIPLevelNum ?? 0), fact('VIP', r.IsVIP ? 'yes' : 'no'), fact('Blocked', r.BlockUser ? 'yes' : 'no'),
    fact('Device id', r.DeviceId), fact('Facebook id', r.FbId), fact('Apple id', r.AppleId), fact('E-mail', r.Email))));

  const reason = h('input', {id: 'grant-reason', placeholder: 'Why (kept in the audit log)', maxlength: 500});
  const blockButton = h('button', {id: 'block-button', class: 'button ' + (r.BlockUser ? 'good' : 'danger'), type: 'button', onclick: async () => {
    try {
      await op('players.block', {userId, blocked: !r.BlockUser, reason: reason.value});
      toast(r.BlockUser ? 'Player unblocked' : 'Player blocked');
      route();
    } catch (error) { toast(error.message, true); }
  }}, r.BlockUser ? 'Unblock player' : 'Block player');
  const coins = h('input', {id: 'grant-coins', type: 'number', step: 1, placeholder: 'e.g. 100 or -50'});
  const spins = h('input', {id: 'grant-spins', type: 'number', min: 1, max: 1000, step: 1, placeholder: 'e.g. 3'});
  const grant = (name, params, done) => async () => { await op(name, {userId, reason: reason.value, ...params}); toast(done); route(); };
  page.append(h('div', {class: 'grid-2'},
    card('Grant', field('Reason', reason),
      form(field('Coins', coins), 'Grant coins', grant('players.grant', {get coins() { return coins.value; }}, 'Coins granted')),
      form(field('Fortune spins (sent to the player’s connected devices)', spins), 'Send spins', async () => {
        const sent = await op('players.sendSpins', {userId, spins: spins.value, reason: reason.value});
        return 'Sent to ' + sent.devices + ' device(s)';
      }),
      form([], r.IsVIP ? 'Take the VIP right' : 'Give the VIP right', grant('players.grant', {vip: !r.IsVIP}, 'VIP right changed'), 'button')),
    card('Access', h('p', {class: 'muted'}, 'A blocked player sees the blocked message at the next start of the game.'), blockButton)));

  page.append(card('Level times', table([
    {title: 'Level', num: true, cell: (t) => t.level},
    {title: 'Seconds', num: true, cell: (t) => Number(t.CompleteTime).toFixed(1)},
    {title: 'Written', cell: (t) => when(t.CreatedAt)},
  ], data.levelTimes)));
  const items = data.upgrades && Array.isArray(data.upgrades.Items) ? data.upgrades.Items : [];
  page.append(card('Island upgrades', table([
    {title: 'Island', cell: (i) => i.LandName}, {title: 'Item', cell: (i) => i.ItemName},
    {title: 'Step', num: true, cell: (i) => i.ItemLevel}, {title: 'Description', cell: (i) => i.ItemDesc},
  ], items)));
  page.append(card('Report', data.report ? [h('p', {class: 'muted'}, when(data.report.Time) + ' · ' + (data.report.OS || '') + ' · ' + (data.report.DeviceModel || '')),
    h('div', {class: 'report-text'}, data.report.Desc || '')] : h('p', {class: 'empty'}, 'No report from this player.')));
}

// --- Tuning ----------------------------------------------------------------------------------

async function tuningPage(page) {
  const data = await op('tuning.list');
  page.append(head('Tuning', 'The remote values the game reads after sign-in. A value that does not parse as its kind is refused.'));
  const rows = data.keys.map((k) => {
    const input = h('input', {value: k.current ?? '', 'data-key': k.key, 'aria-label': k.key});
    const status = h('div', {});
    const save = h('button', {class: 'button small primary', type: 'button', onclick: async () => {
      status.replaceChildren();
      try {
        await op('tuning.set', {entries: {[k.key]: input.value}});
        status.append(h('span', {class: 'form-ok'}, 'Saved'));
      } catch (error) { status.append(errorBox(error)); }
    }}, 'Save');
    return {k, input, save, status};
  });
  page.append(card(null, table([
    {title: 'Key', cell: (r) => [h('b', {class: 'mono'}, r.k.key), h('div', {class: 'muted'}, r.k.governs)]},
    {title: 'Kind', cell: (r) => r.k.kind},
    {title: 'Built in', cell: (r) => h('span', {class: 'mono'}, r.k.builtIn === '' ? '(empty)' : r.k.builtIn)},
    {title: 'Current', cell: (r) => [h('div', {class: 'row'}, r.input, r.save), r.status]},
  ], rows)));
}

// --- Content ---------------------------------------------------------------------------------

async function contentPage(page) {
  const data = await op('content.bundles');
  page.append(head('Content', 'Level bundles served per edition. Uploads are read and checked as the game and the editor read them. bundle_version is now ' + (data.bundle_version ?? '—') + '.'));
  for (const edition of data.editions) {
    const file = h('input', {type: 'file', id: 'bundle-file-' + edition.edition, accept: '*/*'});
    const note = h('input', {placeholder: 'What changed', maxlength: 200});
    const upload = form(h('div', {class: 'row'}, field('Bundle file', file), field('Note', note)), 'Check and serve', async () => {
      if (!file.files.length) throw new Error('Choose a bundle file first');
      const done = await op('content.upload', {edition: edition.edition, note: note.value}, file.files[0]);
      toast('Version ' + done.version.n + ' served');
      setTimeout(route, 600);
      return 'Served as version ' + done.version.n;
    });
    const rollback = h('button', {class: 'button', type: 'button', onclick: async () => {
      try { const done = await op('content.rollback', {edition: edition.edition}); toast('Version ' + done.current + ' served again'); route(); }
      catch (error) { toast(error.message, true); }
    }}, 'Roll back to the previous version');
    const served = edition.served;
    page.append(card((edition.edition === 'he' ? 'Hebrew' : 'English') + ' edition',
      served ? h('div', {class: 'facts'}, fact('Served', served.name), fact('Size', Math.round(served.bytes / 1024) + ' KiB'),
        fact('Since', when(served.updated)), fact('SHA-256', served.sha256.slice(0, 16) + '…')) : h('p', {class: 'empty'}, 'No bundle served.'),
      h('h3', {}, 'Versions'),
      table([
        {title: 'Version', num: true, cell: (v) => [String(v.n), v.n === edition.current ? [' ', badge('served', 'good')] : null]},
        {title: 'Uploaded', cell: (v) => when(v.uploaded)}, {title: 'By', cell: (v) => v.by},
        {title: 'Levels', num: true, cell: (v) => v.counts ? v.counts.levels + ' (' + v.counts.map + ' map, ' + v.counts.daily + ' daily, ' + v.counts.vip + ' VIP)' : '—'},
        {title: 'Note', cell: (v) => v.note},
      ], edition.versions.slice().reverse()),
      h('div', {class: 'row'}, rollback), h('h3', {}, 'Upload'), upload));
  }
}

// --- Messages, dialogs, adverts, push ----------------------------------------------------------

async function messagesPage(page) {
  const data = await op('messages.list');
  const id = h('input', {type: 'number', min: 0, step: 1}), title = h('input', {maxlength: 200}), text = h('textarea', {maxlength: 2000});
  const os = h('input', {placeholder: 'empty for all, or Android / iOS'}), version = h('input', {placeholder: 'empty for all versions'});
  const show = h('input', {type: 'checkbox', checked: true});
  page.append(head('Messages', 'Shown once on every device that matches, as a dialog at the map.'));
  page.append(h('div', {class: 'grid-2'},
    card('Write a message', form([h('div', {class: 'row'}, field('Id (a whole number)', id), field('Title', title)), field('Text', text),
      h('div', {class: 'row'}, field('Platforms', os), field('Only version', version)), check('Show', show)], 'Save message', async () => {
      await op('messages.put', {MessageId: id.value, Title: title.value, Desc: text.value, Os: os.value, Version: version.value, Show: show.checked});
      route();
    })),
    card('Messages', table([
      {title: 'Id', num: true, cell: (m) => m.MessageId}, {title: 'Title', cell: (m) => m.Title}, {title: 'Text', cell: (m) => m.Desc},
      {title: 'For', cell: (m) => [m.Os || 'all', m.Version ? ' · ' + m.Version : '']},
      {title: '', cell: (m) => [m.Show ? badge('shown', 'good') : badge('hidden'), ' ', removeButton('messages.remove', String(m.MessageId))]},
    ], Object.values(data.items)))));
}

function removeButton(name, key) {
  return h('button', {class: 'button small', type: 'button', onclick: async (event) => {
    event.stopPropagation();
    if (!confirm('Remove ' + key + '?')) return;
    try { await op(name, {key}); route(); } catch (error) { toast(error.message, true); }
  }}, 'Remove');
}

const dialogFields = [
  ['Title', 'text', 'The dialog’s identity and title'], ['Image', 'text', 'Picture address (http or https)'], ['Icon', 'text', 'HUD icon address'],
  ['Show', 'flag'], ['ShowOnlyToVIP', 'flag'], ['HideFromVIP', 'flag'],
  ['ShowWhenCoinsUnder', 'whole', 'Only while coins are below (0: always)'], ['ShowWhenLevel', 'whole', 'Only at this level (0: any)'],
  ['ShowWhenAboveLevel', 'whole', 'Only above this level (0: any)'], ['ModuloTimes', 'whole', 'Every this many dialogs seen (0: always)'],
  ['QuestionWrongTimes', 'whole', 'Every this many time-outs (0: always)'], ['OS', 'text', 'Empty for all, or Android / iOS'],
  ['NewLand', 'text', 'Empty, or an island name (first level there)'], ['OnlyVersion', 'text', 'Empty for all versions'],
];

// What the preview may load: pictures kept by this server's file storage.
function localPicture(address) {
  const match = /\/v0\/b\/[^/]+\/o\/[^?#]+/.exec(address || '');
  return match ? match[0] + '?alt=media' : null;
}

function dialogPreview(values) {
  const picture = localPicture(values.Image);
  const rules = [];
  if (!values.Show) rules.push('Hidden (Show is off)');
  if (values.ShowOnlyToVIP) rules.push('VIP players only');
  if (values.HideFromVIP) rules.push('Not for VIP players');
  if (Number(values.ShowWhenCoinsUnder)) rules.push('Coins below ' + values.ShowWhenCoinsUnder);
  if (Number(values.ShowWhenLevel)) rules.push('At level ' + values.ShowWhenLevel);
  if (Number(values.ShowWhenAboveLevel)) rules.push('Above level ' + values.ShowWhenAboveLevel);
  if (Number(values.ModuloTimes)) rules.push('Every ' + values.ModuloTimes + ' dialogs seen');
  if (Number(values.QuestionWrongTimes)) rules.push('Every ' + values.QuestionWrongTimes + ' time-outs');
  if (values.OS) rules.push('Platforms: ' + values.OS);
  if (values.NewLand) rules.push('First level of ' + values.NewLand);
  if (values.OnlyVersion) rules.push('Version ' + values.OnlyVersion + ' only');
  return h('div', {}, h('div', {class: 'preview-stage'}, h('div', {class: 'preview-dialog', id: 'dialog-preview'},
    h('div', {class: 'preview-ribbon'}, values.Title || 'Title'), h('div', {class: 'preview-exit'}, '×'),
    h('div', {class: 'preview-image'}, picture ? h('img', {src: picture, alt: ''}) :
      values.Image ? 'Picture from ' + values.Image + ' (shown in the game, not loaded here)' : 'No picture: the game shows a dialog only with its picture'))),
    h('div', {class: 'preview-rules'}, rules.length ? 'Shown: ' + rules.join(' · ') : 'Shown to every player'));
}

async function dialogsPage(page) {
  const data = await op('dialogs.list');
  const key = h('input', {placeholder: 'e.g. spring_sale', maxlength: 60});
  const inputs = {};
  const preview = h('div', {});
  const values = () => Object.fromEntries(dialogFields.map(([name, kind]) => [name, kind === 'flag' ? inputs[name].checked : inputs[name].value]));
  const refresh = () => preview.replaceChildren(dialogPreview(values()));
  const controls = dialogFields.map(([name, kind, hint]) => {
    inputs[name] = kind === 'flag' ? h('input', {type: 'checkbox', checked: name === 'Show', oninput: refresh, onchange: refresh})
      : h('input', {type: kind === 'whole' ? 'number' : 'text', min: kind === 'whole' ? 0 : null, step: kind === 'whole' ? 1 : null,
        value: kind === 'whole' ? 0 : '', placeholder: hint || '', oninput: refresh, 'data-field': name});
    return kind === 'flag' ? check(name, inputs[name]) : field(name, inputs[name]);
  });
  const load = (k, d) => {
    key.value = k;
    for (const [name, kind] of dialogFields) {
      if (kind === 'flag') inputs[name].checked = Boolean(d[name]);
      else inputs[name].value = d[name] ?? (kind === 'whole' ? 0 : '');
    }
    refresh();
  };
  const picture = h('input', {type: 'file', accept: 'image/png'});
  const pictureForm = form(field('Upload a PNG picture to this server', picture), 'Upload picture', async () => {
    if (!picture.files.length) throw new Error('Choose a PNG first');
    const done = await op('dialogs.picture', {name: key.value || 'dialog'}, picture.files[0]);
    inputs.Image.value = done.address;
    refresh();
    return 'Stored; the Image address is filled in';
  }, 'button');
  page.append(head('Server dialogs', 'Announcements the game shows by its rules. The preview shows the dialog as the game draws it.'));
  page.append(h('div', {class: 'grid-2'},
    card('Edit', form([field('Key', key), h('div', {class: 'grid-2'}, controls)], 'Save dialog', async () => {
      await op('dialogs.put', {key: key.value, ...values()});
      setTimeout(route, 500);
      return 'Saved';
    }), pictureForm),
    card('Preview', preview)));
  page.append(card('Dialogs', table([
    {title: 'Key', cell: (row) => h('span', {class: 'mono'}, row[0])}, {title: 'Title', cell: (row) => row[1].Title},
    {title: 'Shown', cell: (row) => row[1].Show ? badge('yes', 'good') : badge('no')},
    {title: '', cell: (row) => removeButton('dialogs.remove', row[0])},
  ], Object.entries(data.items), (row) => load(row[0], row[1]))));
  refresh();
}

async function advertsPage(page) {
  const data = await op('adverts.list');
  const kind = h('select', {}, h('option', {value: 'rewarded'}, 'rewarded'), h('option', {value: 'interstitial'}, 'interstitial'));
  const id = h('input', {maxlength: 64}), title = h('input', {maxlength: 200}), text = h('input', {maxlength: 1000});
  const click = h('input', {placeholder: 'https://…'}), seconds = h('input', {type: 'number', min: 1, max: 60, value: 5});
  const image = h('input', {type: 'file', accept: 'image/png'});
  page.append(head('House adverts', 'Our own adverts, shown where an advert network would show one.'));
  page.append(h('div', {class: 'grid-2'},
    card('Advert', form([h('div', {class: 'row'}, field('Kind', kind), field('Id', id)), field('Title', title), field('Text', text),
      h('div', {class: 'row'}, field('Link', click), field('Seconds', seconds)), field('Picture (PNG)', image)], 'Save advert', async () => {
      await op('adverts.put', {kind: kind.value, id: id.value, title: title.value, text: text.value, clickUrl: click.value, seconds: seconds.value},
        image.files.length ? image.files[0] : undefined);
      route();
    })),
    card('Adverts', table([
      {title: 'Advert', cell: (row) => h('span', {class: 'mono'}, row[0])}, {title: 'Title', cell: (row) => row[1].title},
      {title: 'Seconds', num: true, cell: (row) => row[1].seconds}, {title: 'Picture', cell: (row) => row[1].hasImage ? badge('yes', 'good') : badge('none', 'bad')},
      {title: '', cell: (row) => h('button', {class: 'button small', type: 'button', onclick: async () => {
        const [k, i] = row[0].split('/');
        try { await op('adverts.remove', {kind: k, id: i}); route(); } catch (error) { toast(error.message, true); }
      }}, 'Remove')},
    ], Object.entries(data.items)))));
}

async function pushPage(page) {
  const to = h('select', {}, h('option', {value: 'all'}, 'Every device'), h('option', {value: 'player'}, 'One player (user id)'));
  const userId = h('input', {placeholder: 'user id'});
  const kind = h('select', {}, h('option', {value: 'coinsreward'}, 'Coins reward (coinsreward)'), h('option', {value: 'spinsreward'}, 'Spins reward (spinsreward)'));
  const amount = h('input', {type: 'number', min: 1, step: 1, value: 25});
  page.append(head('Push', 'A push reaches the devices streaming from the server at that moment.'));
  page.append(card('Send', form([h('div', {class: 'row'}, field('To', to), field('User id', userId)), h('div', {class: 'row'}, field('Reward', kind), field('Amount', amount))], 'Send push', async () => {
    const params = {to: to.value, data: {[kind.value]: amount.value}};
    if (to.value === 'player') params.userId = userId.value;
    const sent = await op('push.send', params);
    return 'Delivered to ' + sent.devices + ' device(s)';
  })));
}

// --- Reward links ------------------------------------------------------------------------------

async function rewardLinksPage(page, params, code) {
  const data = await op('rewardLinks.list');
  const kind = h('select', {}, h('option', {value: 'coins'}, 'Coins'), h('option', {value: 'spins'}, 'Fortune spins'));
  const amount = h('input', {type: 'number', min: 1, step: 1, value: 50}), days = h('input', {type: 'number', min: 0, max: 3650, value: 7});
  const note = h('input', {maxlength: 200, placeholder: 'Where it is shared'});
  const made = h('div', {});
  page.append(head('Reward links', 'Each player can redeem a link once; the game asks the server, which answers the amount.'));
  page.append(card('New link', form([h('div', {class: 'row'}, field('Reward', kind), field('Amount', amount), field('Expires after days (0: never)', days)), field('Note', note)], 'Make link', async () => {
    const link = await op('rewardLinks.create', {kind: kind.value, amount: amount.value, expiresInDays: days.value, note: note.value});
    made.replaceChildren(h('p', {class: 'mono'}, link.Link));
    setTimeout(route, 1500);
    return 'Link made';
  }), made));
  page.append(card('Links', table([
    {title: 'Code', cell: (l) => h('span', {class: 'mono'}, l.Code)}, {title: 'Reward', cell: (l) => l.Amount + ' ' + l.Kind},
    {title: 'Made', cell: (l) => when(l.Created) + ' by ' + l.CreatedBy},
    {title: 'Expires', cell: (l) => l.Expires ? (l.Expires <= Date.now() ? badge('expired', 'bad') : when(l.Expires)) : 'never'},
    {title: 'Redeemed', num: true, cell: (l) => l.Redeemed}, {title: 'Note', cell: (l) => l.Note},
  ], data.links, (l) => { location.hash = '#/links/' + l.Code; })));
  if (code) {
    const detail = await op('rewardLinks.redemptions', {code});
    page.append(card('Redemptions of ' + code, h('p', {class: 'mono'}, detail.link.Link), table([
      {title: 'User id', cell: (r) => h('a', {href: '#/players/' + encodeURIComponent(r.userId)}, r.userId)},
      {title: 'When', cell: (r) => when(r.Time)}, {title: 'Amount', num: true, cell: (r) => r.Amount},
    ], detail.redemptions), h('button', {class: 'button', type: 'button', onclick: async () => {
      try { await op('rewardLinks.expire', {code}); route(); } catch (error) { toast(error.message, true); }
    }}, 'Expire now')));
  }
}

// --- Reports -----------------------------------------------------------------------------------

async function reportsPage(page, params) {
  const status = params.status || '';
  const data = await op('reports.list', status ? {status} : {});
  page.append(head('Reports', 'What players wrote to us, newest first. A reply arrives in the game as a message.'));
  page.append(h('div', {class: 'tabs'}, [['', 'All'], ['new', 'New'], ['read', 'Read'], ['done', 'Done']].map(([value, label]) =>
    h('button', {class: value === status ? 'active' : null, type: 'button', onclick: () => { location.hash = '#/reports' + (value ? '?status=' + value : ''); }}, label))));
  if (!data.reports.length) page.append(card(null, h('p', {class: 'empty'}, 'No reports.')));
  for (const report of data.reports) {
    const title = h('input', {value: 'About your report', maxlength: 200});
    const text = h('textarea', {maxlength: 2000, placeholder: 'Your answer to the player'});
    const select = h('select', {onchange: async () => {
      try { await op('reports.setStatus', {userId: report.userId, status: select.value}); toast('Marked ' + select.value); } catch (error) { toast(error.message, true); }
    }}, ['new', 'read', 'done'].map((s) => h('option', {value: s}, s)));
    select.value = report.status;
    page.append(h('section', {class: 'card report'},
      h('div', {class: 'page-head'}, h('div', {}, h('h2', {}, report.Username || 'A player'),
        h('p', {class: 'muted'}, when(report.Time) + ' · level ' + ((report.CurrentLevel ?? 0) + 1) + ' · ' + (report.OS || '') + ' · ' + (report.DeviceModel || '') + ' · v' + (report.ApplicationVersion || ''))),
        h('div', {class: 'row'}, badge(report.status, report.status), field('Status', select),
          h('a', {class: 'button small', href: '#/players/' + encodeURIComponent(report.userId)}, 'Player'))),
      h('div', {class: 'report-text'}, report.Desc || ''),
      report.reply ? h('p', {class: 'muted'}, 'Replied: ' + report.reply) : null,
      h('details', {}, h('summary', {}, 'Reply'), form([field('Title', title), field('Text', text)], 'Send reply', async () => {
        await op('reports.reply', {userId: report.userId, title: title.value, text: text.value});
        setTimeout(route, 800);
        return 'Sent: the player sees it at the next start';
      }))));
  }
}

// --- The numbers ---------------------------------------------------------------------------------

const charts = {
  players: {title: 'Players per day', daily: true, type: 'line', series: [1, 2]},
  retention: {title: 'Retention', daily: true, type: 'line', series: [3, 5]},
  funnel: {title: 'Level funnel', type: 'bar', series: [1, 3]},
  difficulty: {title: 'Level difficulty', type: 'bar', series: [2, 4]},
  coins: {title: 'Coins per day', daily: true, type: 'bar', series: [1, 2]},
  daily: {title: 'Daily level and fortune', daily: true, type: 'line', series: [1, 3]},
};
const palette = ['#2f8fe0', '#f2a900', '#3fa62a', '#c93a2e'];

async function numbersPage(page, params) {
  const name = charts[params.chart] ? params.chart : 'players';
  const days = params.days || '90';
  const chart = charts[name];
  const data = await op('stats.chart', {chart: name, days: Number(days)});
  const daySelect = h('select', {onchange: () => { location.hash = '#/numbers?chart=' + name + '&days=' + daySelect.value; }},
    ['30', '90', '365'].map((d) => h('option', {value: d}, 'Last ' + d + ' days')));
  daySelect.value = days;
  page.append(head('Numbers', data.pending ? data.pending + ' events are still being counted.' : 'From the analytics the game sends.',
    chart.daily ? daySelect : null,
    h('a', {class: 'button', id: 'csv-link', href: '/console/api/export/' + name + '.csv?days=' + days, download: 'lexicarta-' + name + '.csv'}, 'Export CSV')));
  page.append(h('div', {class: 'tabs'}, Object.entries(charts).map(([key, c]) =>
    h('button', {class: key === name ? 'active' : null, type: 'button', 'data-chart': key, onclick: () => { location.hash = '#/numbers?chart=' + key + '&days=' + days; }}, c.title))));
  const canvas = h('canvas', {id: 'chart-canvas', 'aria-label': chart.title});
  page.append(card(chart.title, h('div', {class: 'chart-box'}, canvas),
    table(data.columns.map((title, i) => ({title, num: i > 0 || !chart.daily, cell: (row) => row[i]})), data.rows.slice().reverse())));
  if (window.Chart) {
    new window.Chart(canvas, {
      type: chart.type,
      data: {labels: data.rows.map((row) => row[0]), datasets: chart.series.map((column, i) => ({
        label: data.columns[column], data: data.rows.map((row) => row[column]), borderColor: palette[i], backgroundColor: palette[i] + 'aa',
        tension: .25, pointRadius: 0, borderWidth: 2}))},
      options: {responsive: true, maintainAspectRatio: false, animation: false, interaction: {mode: 'index', intersect: false},
        scales: {y: {beginAtZero: true}}, plugins: {legend: {position: 'bottom'}}},
    });
  }
}

// --- Audit ---------------------------------------------------------------------------------------

async function auditPage(page) {
  const data = await op('audit.list');
  const show = (value) => value === undefined || value === null ? '—' : h('span', {class: 'mono'}, JSON.stringify(value));
  page.append(head('Audit log', 'Every change made through the console or the operator command line.'));
  page.append(card(null, table([
    {title: 'When', cell: (e) => when(e.Time)}, {title: 'Who', cell: (e) => [e.Actor, ' ', badge(e.Via)]},
    {title: 'What', cell: (e) => [h('b', {}, e.Action), h('div', {class: 'mono'}, e.Target)]},
    {title: 'Before', cell: (e) => show(e.Before)}, {title: 'After', cell: (e) => show(e.After)}, {title: 'Reason', cell: (e) => e.Reason || ''},
  ], data.entries)));
}

// --- Navigation ------------------------------------------------------------------------------------

const pages = [
  ['players', 'Players', '👤', playersPage], ['reports', 'Reports', '✉', reportsPage], ['numbers', 'Numbers', '📈', numbersPage],
  ['tuning', 'Tuning', '⚙', tuningPage], ['content', 'Content', '📦', contentPage], ['messages', 'Messages', '💬', messagesPage],
  ['dialogs', 'Dialogs', '🗔', dialogsPage], ['adverts', 'Adverts', '📣', advertsPage], ['push', 'Push', '🔔', pushPage],
  ['links', 'Reward links', '🎁', rewardLinksPage], ['audit', 'Audit log', '🧾', auditPage],
];

async function route() {
  const [path, query] = (location.hash.replace(/^#\/?/, '') || 'players').split('?');
  const [name, detail] = path.split('/');
  const params = Object.fromEntries(new URLSearchParams(query || ''));
  const entry = pages.find((p) => p[0] === name) || pages[0];
  for (const link of document.querySelectorAll('#nav a')) link.classList.toggle('active', link.dataset.page === entry[0]);
  const page = document.getElementById('page');
  page.replaceChildren(h('p', {class: 'muted'}, 'Loading…'));
  const next = h('div', {id: 'page-' + entry[0]});
  try {
    if (entry[0] === 'players' && detail) await playerPage(next, decodeURIComponent(detail));
    else await entry[3](next, params, detail ? decodeURIComponent(detail) : '');
    page.replaceChildren(next);
  } catch (error) {
    page.replaceChildren(card('Something went wrong', errorBox(error)));
  }
}

async function start() {
  const answer = await fetch('/console/api/session');
  if (!answer.ok) { window.location.replace('/console/'); return; }
  const session = await answer.json();
  state.csrf = session.csrf;
  state.name = session.name;
  document.getElementById('operator-name').textContent = 'Signed in as ' + session.name;
  document.getElementById('nav').replaceChildren(...pages.map(([key, label, icon]) =>
    h('a', {href: '#/' + key, 'data-page': key}, h('span', {class: 'icon', 'aria-hidden': 'true'}, icon), label)));
  document.getElementById('signout').addEventListener('click', async () => {
    await fetch('/console/api/signout', {method: 'POST', headers: {'X-CSRF-Token': state.csrf}});
    window.location.replace('/console/');
  });
  window.addEventListener('hashchange', route);
  route();
}

start();
