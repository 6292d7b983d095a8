#!/usr/bin/python3
"""The operator console in a real browser: headless Chromium driven through Selenium against a
lexicarta-server started here with seeded players, a report, events and tuning. Checks what an
operator does (sign in, find and block a player, a refused tuning value and bundle, the funnel)
and what an attacker tries (no CSRF token, a player's token, a report holding markup).

usage: console_browser_test.py SERVER_BINARY [--screenshots DIR]
"""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as ready
from selenium.webdriver.support.ui import Select, WebDriverWait

KEY = 'browser-test-operator-key'
HOSTILE = '<script>window.__pwned = 1</script><img src=x onerror="window.__pwned = 2">stuck on level 3'


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


class Server:
    def __init__(self, binary, folder):
        self.port = free_port()
        self.base = 'http://127.0.0.1:%d' % self.port
        with open(os.path.join(folder, 'admin.key'), 'w') as f:
            f.write(KEY)
        os.chmod(os.path.join(folder, 'admin.key'), 0o600)
        settings = {'listen': '127.0.0.1:%d' % self.port, 'dataDir': os.path.join(folder, 'data'),
                    'adminKeyFile': os.path.join(folder, 'admin.key'), 'webApiKey': 'web', 'linkDomain': 'links.example.org'}
        with open(os.path.join(folder, 'server.json'), 'w') as f:
            json.dump(settings, f)
        self.process = subprocess.Popen([binary, 'serve', '--config', os.path.join(folder, 'server.json')],
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        for _ in range(100):
            try:
                self.call('GET', '/healthz')
                return
            except OSError:
                time.sleep(0.1)
        raise RuntimeError('the server did not start')

    def call(self, method, path, body=None, token=None, headers=None, raw=False):
        data = body if isinstance(body, bytes) else (json.dumps(body).encode() if body is not None else None)
        request = urllib.request.Request(self.base + path, data=data, method=method)
        request.add_header('Content-Type', 'application/json')
        if token:
            request.add_header('Authorization', 'Bearer ' + token)
        for name, value in (headers or {}).items():
            request.add_header(name, value)
        try:
            with urllib.request.urlopen(request, timeout=10) as answer:
                text = answer.read()
                return answer.status, text if raw else json.loads(text or b'null')
        except urllib.error.HTTPError as error:
            text = error.read()
            return error.code, text if raw else json.loads(text or b'null')

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


def seed(server):
    """Three players, a report holding markup, a funnel of analytics events."""
    status, player = server.call('POST', '/v1/accounts:signUp', {})
    assert status == 200
    players = [('Dana', player['localId']), ('Noam', 'u-noam'), ('Eli', 'u-eli')]
    for i, (name, uid) in enumerate(players):
        record = {'DeviceId': 'device-' + name.lower(), 'UserId': uid, 'Username': name, 'Coins': 100.0 + i,
                  'CurrentLevel': 4 + i, 'BlockUser': False, 'IsVIP': False, 'UpdateUser': False}
        assert server.call('PUT', '/Users/%s.json' % uid, record, KEY)[0] == 200
    report = {'ApplicationVersion': '1.0.0', 'Time': time.time() * 1000, 'Desc': HOSTILE,
              'DBUser': {'Username': 'Noam', 'CurrentLevel': 5}, 'OS': 'Linux', 'DeviceModel': 'desktop'}
    assert server.call('PUT', '/Reports/u-noam.json', report, KEY)[0] == 200
    now = int(time.time() * 1000)
    events = []
    for i, (name, uid) in enumerate(players):
        for level in range(1, 4 + i):
            events.append({'service': 'analytics', 'name': 'level_start', 'time': now, 'userId': uid,
                           'params': {'level_num': {'int': level}}})
    assert server.call('POST', '/v1/events', {'events': events})[0] == 200
    return player


def browser(folder, width):
    options = webdriver.ChromeOptions()
    for flag in ('--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--user-data-dir=' + os.path.join(folder, 'chrome-%d' % width),
                 '--window-size=%d,900' % width):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument('--no-sandbox')
    return webdriver.Chrome(service=Service(executable_path=shutil.which('chromedriver')), options=options)


def sign_in(driver, server, key):
    driver.get(server.base + '/console/')
    driver.find_element(By.ID, 'signin-name').send_keys('Browser test')
    driver.find_element(By.ID, 'signin-key').send_keys(key)
    driver.find_element(By.ID, 'signin-button').click()


# Pages redraw when their data arrives, so an element found a moment ago may be gone: waits look again.
def patiently(driver, seconds=10):
    return WebDriverWait(driver, seconds, ignored_exceptions=(StaleElementReferenceException,))


def wait_for(driver, how, what, seconds=10):
    return patiently(driver, seconds).until(ready.presence_of_element_located((how, what)))


def text_appears(driver, css, text, seconds=10):
    patiently(driver, seconds).until(lambda d: any(text in e.text for e in d.find_elements(By.CSS_SELECTOR, css)))


def click_when_there(driver, how, what, seconds=10):
    def click(d):
        d.find_element(how, what).click()
        return True
    patiently(driver, seconds).until(click)


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = []

    def run(self, name, check):
        try:
            check()
            self.passed += 1
            print('ok   ' + name)
        except Exception as error:  # report every failure, then go on with the next check
            self.failed.append(name)
            print('FAIL %s: %r' % (name, error))


def main():
    binary = sys.argv[1]
    shots = sys.argv[sys.argv.index('--screenshots') + 1] if '--screenshots' in sys.argv else None
    folder = tempfile.mkdtemp(prefix='console-browser-')
    server = Server(binary, folder)
    driver = None
    checks = Checks()
    try:
        player = seed(server)
        driver = browser(folder, 1280)

        def wrong_key_refused():
            sign_in(driver, server, 'not-the-key')
            text_appears(driver, '#signin-error', 'Wrong operator key')
            assert '/console/' in driver.current_url and not driver.find_elements(By.ID, 'nav')

        def signed_in():
            sign_in(driver, server, KEY)
            wait_for(driver, By.CSS_SELECTOR, '#nav a')
            text_appears(driver, '#operator-name', 'Browser test')

        def find_and_block():
            driver.get(server.base + '/console/#/players?q=No')
            text_appears(driver, '#page td', 'Noam')
            click_when_there(driver, By.XPATH, "//td[text()='Noam']")
            wait_for(driver, By.ID, 'block-button')
            patiently(driver).until(lambda d: d.find_element(By.ID, 'grant-reason').send_keys('cheating in the browser test') or True)
            click_when_there(driver, By.ID, 'block-button')
            patiently(driver).until(lambda d: 'Unblock' in d.find_element(By.ID, 'block-button').text)
            record = server.call('GET', '/Users/u-noam.json', token=KEY)[1]
            assert record['BlockUser'] is True and record['UpdateUser'] is True, record

        def tuning_refused():
            driver.get(server.base + '/console/#/tuning')
            box = wait_for(driver, By.CSS_SELECTOR, 'input[data-key="clue_price"]')
            box.clear()
            box.send_keys('12.5')
            box.find_element(By.XPATH, './following-sibling::button').click()
            text_appears(driver, '.form-error', 'clue_price must be a whole number')
            assert server.call('GET', '/v1/config')[1]['entries']['clue_price'] == '10'

        def broken_bundle_refused():
            broken = os.path.join(folder, 'broken.bundle')
            with open(broken, 'wb') as f:
                f.write(b'PK\x03\x04 this is no bundle')
            driver.get(server.base + '/console/#/content')
            wait_for(driver, By.ID, 'bundle-file-he').send_keys(broken)
            driver.find_element(By.XPATH, "//input[@id='bundle-file-he']/ancestor::form//button").click()
            text_appears(driver, '.form-error', 'The bundle is refused')

        def funnel_read():
            driver.get(server.base + '/console/#/numbers?chart=funnel')
            wait_for(driver, By.ID, 'chart-canvas')
            rows = driver.find_elements(By.CSS_SELECTOR, '#page tbody tr')
            reached = {int(r.find_elements(By.TAG_NAME, 'td')[0].text): r.find_elements(By.TAG_NAME, 'td')[1].text for r in rows}
            assert reached == {1: '3', 2: '3', 3: '3', 4: '2', 5: '1'}, reached
            assert driver.execute_script('return Boolean(window.Chart)'), 'the vendored chart library did not load'

        def report_shows_as_text():
            driver.get(server.base + '/console/#/reports')
            text_appears(driver, '.report-text', '<script>window.__pwned = 1</script>')
            assert not driver.execute_script('return window.__pwned'), 'markup of a report ran'
            assert not driver.find_elements(By.CSS_SELECTOR, '.report-text img, .report-text script')

        def no_csrf_refused():
            cookie = 'lexicarta_console=' + driver.get_cookie('lexicarta_console')['value']
            status, body = server.call('POST', '/console/api/op/players.block', {'userId': 'u-eli', 'blocked': True},
                                       headers={'Cookie': cookie})
            assert status == 403, (status, body)
            assert server.call('GET', '/Users/u-eli.json', token=KEY)[1]['BlockUser'] is False

        def player_token_opens_nothing():
            token = player['idToken']
            status, body = server.call('POST', '/console/api/op/players.find', {'q': 'Dana'}, token=token)
            assert status == 401, (status, body)
            status, body = server.call('GET', '/console/api/session?auth=' + token)
            assert status == 401, (status, body)
            status, page = server.call('GET', '/console/', token=token, raw=True)
            assert b'signin-form' in page and b'console.js' not in page
            status, body = server.call('POST', '/v1/admin/players.find', {'q': 'Dana'}, token=token)
            assert status == 401, (status, body)

        for name, check in [('a wrong operator key is refused', wrong_key_refused), ('the operator signs in', signed_in),
                            ('a player is found and blocked', find_and_block), ('a malformed tuning value is refused', tuning_refused),
                            ('a broken bundle is refused', broken_bundle_refused), ('the funnel chart reads', funnel_read),
                            ('a report shows as text', report_shows_as_text), ('a change without the CSRF token is refused', no_csrf_refused),
                            ("a player's token opens no console page or API", player_token_opens_nothing)]:
            checks.run(name, check)
        if shots:
            take_screenshots(driver, server, shots, folder)
    finally:
        if driver:
            driver.quit()
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)
    print('%d passed, %d failed' % (checks.passed, len(checks.failed)))
    return 1 if checks.failed else 0


def take_screenshots(driver, server, shots, folder):
    os.makedirs(shots, exist_ok=True)
    pages = ['players?q=a', 'players/u-noam', 'reports', 'numbers?chart=players', 'numbers?chart=funnel', 'tuning', 'content',
             'messages', 'dialogs', 'adverts', 'push', 'links', 'audit']
    for width in (1280, 800):
        if width != 1280:
            driver.quit()
            driver = browser(folder, width)
            sign_in(driver, server, KEY)
            wait_for(driver, By.CSS_SELECTOR, '#nav a')
        driver.set_window_size(width, 900)
        for page in pages:
            driver.get(server.base + '/console/#/' + page)
            time.sleep(0.6)
            height = driver.execute_script('return document.documentElement.scrollHeight')
            driver.set_window_size(width, min(max(height, 700), 2400))
            driver.save_screenshot(os.path.join(shots, '%d-%s.png' % (width, page.replace('/', '-').replace('?', '-').replace('=', '-'))))
            driver.set_window_size(width, 900)
    driver.delete_all_cookies()
    driver.get(server.base + '/console/')
    driver.save_screenshot(os.path.join(shots, 'signin.png'))


if __name__ == '__main__':
    sys.exit(main())
