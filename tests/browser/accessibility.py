# SPDX-FileCopyrightText: 2026 the Vesprandel authors
# SPDX-License-Identifier: MIT
"""Accessibility: what a screen reader is given, and axe-core's checks."""

import os
import pathlib

from selenium.webdriver.common.by import By

import engines
from common import page_row
from common import (ARGS, TYPO_LINE, WAIT_LIMIT, emulated, has_ended, load_page, pasted, press,
    typed)
from common import DAILY_DEMAND, FIRST_PROMPT, GAS_RATE, HEADING, NOT_A_NUMBER, SECOND_PROMPT


def expect_accessible(test, driver, element_id, name=None, role=None):
    """The element's accessible name, or role, as the browser gives it to
    a screen reader. Firefox's driver cannot tell an element's name, but
    it finds the elements that have a given one."""
    if isinstance(driver, engines.BidiFirefox):
        test.assertIn(element_id, driver.ask(op="accessible", name=name, role=role),
                      f"no element named {name!r} of role {role!r} is #{element_id}")
        return
    element = driver.find_element(By.ID, element_id)
    if name is not None:
        test.assertEqual(element.accessible_name, name)
    if role is not None:
        test.assertEqual(element.aria_role, role)


@page_row("a screen reader hears what the program shows, and the question")
def row_screen_reader(test):
    driver = test.driver
    load_page(driver)
    # The page says its language, which a screen reader speaks it in.
    test.assertEqual(driver.execute_script("return document.documentElement.lang"), "en")
    expect_accessible(test, driver, "keys", name=FIRST_PROMPT)
    # Its description says how to answer and how to end.
    test.assertIn("Ctrl-D", driver.execute_script(
        "const help = document.getElementById(document.getElementById('keys')"
        ".getAttribute('aria-describedby') || 'none'); return help ? help.textContent : ''"))
    driver.execute_script("""
        window.__spoken = [];
        const live = (node) => {
            const element = node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement;
            const region = element &&
                element.closest("[aria-live], [role=log], [role=status], [role=alert]");
            return region !== null && region.getAttribute("aria-live") !== "off";
        };
        new MutationObserver((changes) => {
            for (const change of changes) {
                if (!live(change.target)) continue;
                if (change.type === "characterData") window.__spoken.push(change.target.data);
                for (const node of change.addedNodes) window.__spoken.push(node.textContent);
            }
        }).observe(document.body, {subtree: true, childList: true, characterData: true});""")
    press(driver, [typed("1"), typed("0"), typed("\n")])
    spoken = driver.execute_script("return window.__spoken")
    test.assertTrue(any(SECOND_PROMPT in text for text in spoken), spoken)
    for text in spoken:
        test.assertNotIn(text.strip(), ("1", "10"), spoken)
    expect_accessible(test, driver, "keys", name=SECOND_PROMPT)
    press(driver, [typed("3\n")])
    expect_accessible(test, driver, "keys", name="The program has ended: Enter runs it again")
    spoken = driver.execute_script("return window.__spoken")
    for line in (HEADING.strip(), DAILY_DEMAND.strip(), GAS_RATE.strip()):
        test.assertTrue(any(line in text for text in spoken), f"{line}: {spoken}")
    # The region holds what was said last, not all that was ever said.
    test.assertNotIn(SECOND_PROMPT, driver.execute_script(
        "return document.getElementById('spoken').textContent"))
    # The notice is a status, which a screen reader says when it changes,
    # and the page has a heading of its name.
    expect_accessible(test, driver, "notice", role="status")
    test.assertIn("Vesprandel", driver.execute_script(
        "return [...document.querySelectorAll('h1')].map((h) => h.textContent).join()"))
    # The screen and the answer are the page's main part, a landmark to go to.
    test.assertTrue(driver.execute_script(
        "const main = document.querySelector('main, [role=main]');"
        "return main !== null && main.contains(document.getElementById('screen'))"
        " && main.contains(document.getElementById('keys'));"))
    # A typo's message is said too; of a long paste, the newest of what it
    # made the program say; the field is named by the question alone, not
    # by what is left typed after a paste's last line.
    spoken_now = "return document.getElementById('spoken').textContent"
    load_page(driver)
    press(driver, [typed("abc\n")])
    test.assertIn(NOT_A_NUMBER, driver.execute_script(spoken_now))
    for typos in (50, 100):
        load_page(driver)
        press(driver, [pasted("abc\n" * typos + "10\n")])
        test.assertTrue(driver.execute_script(spoken_now).endswith(SECOND_PROMPT),
                        f"{typos} typos: {driver.execute_script(spoken_now)}")
    # Of a turn longer than it keeps, exactly the newest 30 lines the
    # program said, and the question it asks again.
    load_page(driver)
    press(driver, [pasted("abc\n" * 40)])
    lines = driver.execute_script(spoken_now).split("\n")
    test.assertEqual(lines, [FIRST_PROMPT + TYPO_LINE] * 30 + [FIRST_PROMPT])
    load_page(driver)
    press(driver, [pasted("10\n3")])
    expect_accessible(test, driver, "keys", name=SECOND_PROMPT)


def axe_violations(driver):
    """What axe-core finds against the page as it stands, a line a rule."""
    if not driver.execute_script("return typeof axe === 'object'"):
        driver.execute_script(pathlib.Path(ARGS.axe).read_text(encoding="utf-8"))
    driver.set_script_timeout(WAIT_LIMIT)
    return driver.execute_async_script(
        "axe.run(document, {resultTypes: ['violations']}).then((r) => arguments[0]("
        "r.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' '))"
        ".join(', '))), (e) => arguments[0](['axe failed: ' + e]))")


@page_row("axe-core finds no violation at any stage, light or dark",
          devtools="colour schemes, emulated")
def row_accessibility_checked(test):
    driver = test.driver
    test.assertTrue(ARGS.axe and os.path.exists(ARGS.axe),
                    "no axe-core to check with: tools/install-deps ci installs it")
    for colours in ("light", "dark"):
        with emulated(driver, colours=colours):
            load_page(driver)
            for stage, keys in (("at the start", []), ("mid-dialogue", [typed("10\n")]),
                                ("after a typo", [typed("abc\n")]),
                                ("after the report", [typed("3\n")])):
                press(driver, keys)
                test.assertEqual(axe_violations(driver), [], f"{colours}, {stage}")
            test.assertTrue(has_ended(driver))
