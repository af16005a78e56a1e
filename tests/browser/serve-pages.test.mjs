// zevo-pair serve in a real browser: Debian's chromium, headless, driven by Playwright. The analyst opens
// a group, changes the factor, turns on the significance tests, sees every chart and invites an expert;
// the expert answers every pair by keys, makes a cycle, closes the tab half-way, comes back, re-answers
// the cycle's pairs and finishes; the group's report then holds the expert. Screenshots of every page at
// 1366x900 and 390x844 go to SHOTS_DIR for a person to look at.
//
//   node serve-pages.test.mjs ZEVO_PAIR_PROGRAM EXAMPLES_DIR [SHOTS_DIR]
import { spawn } from "node:child_process";
import { cpSync, mkdirSync, mkdtempSync, rmSync, existsSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import assert from "node:assert/strict";
import { chromium } from "playwright-core";

const [program, examples, shots = join(tmpdir(), "zevo-serve-shots")] = process.argv.slice(2);
if (!program || !examples) {
  console.error("usage: node serve-pages.test.mjs ZEVO_PAIR_PROGRAM EXAMPLES_DIR [SHOTS_DIR]");
  process.exit(2);
}
const Sizes = { wide: { width: 1366, height: 900 }, phone: { width: 390, height: 844 } };

const root = mkdtempSync(join(tmpdir(), "zevo-serve-"));
cpSync(join(examples, "Groups"), join(root, "Groups"), { recursive: true });
cpSync(join(examples, "Data"), join(root, "Data"), { recursive: true });
mkdirSync(join(root, "Results"));
mkdirSync(shots, { recursive: true });

function startServer() {
  const server = spawn(program, ["serve", "--root", root, "--listen", "127.0.0.1:0"], {
    env: { ...process.env, LANG: "ru_RU.UTF-8" },
    stdio: ["ignore", "pipe", "pipe"],
  });
  server.stderr.on("data", () => {}); // the log, drained
  return new Promise((resolve, reject) => {
    let out = "";
    server.stdout.on("data", (chunk) => {
      out += chunk;
      const match = out.match(/^ZEVO-Pair: (http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]{32}))\n/);
      if (match) resolve({ server, address: match[1], origin: `http://127.0.0.1:${match[2]}`, token: match[3] });
    });
    server.on("exit", (code) => reject(new Error(`zevo-pair serve ended with ${code}: ${out}`)));
  });
}

const problems = [];
function watch(page, name) {
  page.on("console", (message) => {
    // A refused request is part of the test (a 501 for the PDF, a 400 for a bad code); a refused
    // script, style or frame (the Content-Security-Policy) is not.
    if (message.type() === "error" && !message.text().startsWith("Failed to load resource")) {
      problems.push(`${name}: ${message.text()}`);
    }
  });
  page.on("pageerror", (error) => problems.push(`${name}: ${error.message}`));
}

async function shoot(page, name) {
  for (const [size, viewport] of Object.entries(Sizes)) {
    await page.setViewportSize(viewport);
    await page.waitForTimeout(150);
    await page.screenshot({ path: join(shots, `${name}-${size}.png`), fullPage: size === "wide" });
  }
  await page.setViewportSize(Sizes.wide);
}

// The side ("left" or "right") the expert who prefers the lower index takes, with the pair `reverse`
// answered the other way round.
function sideFor(question, reverse) {
  const low = Math.min(question.left, question.right);
  const high = Math.max(question.left, question.right);
  let winner = low;
  if (reverse && low === Math.min(...reverse) && high === Math.max(...reverse)) winner = high;
  return winner === question.left ? "left" : "right";
}

async function answerByKeys(page, state, indices, reverse, total = indices.length) {
  for (const [step, index] of indices.entries()) {
    await page.waitForSelector(`#progress:text("Пара ${step + 1} из ${total}")`);
    const side = sideFor(state.questions[index], reverse);
    // Left and right arrows for some, 1 and 2 for others: both are the keys of the page.
    const key = step % 2 ? (side === "left" ? "ArrowLeft" : "ArrowRight") : side === "left" ? "1" : "2";
    await page.keyboard.press(key);
  }
}

let browser;
let first;
let second;
try {
  first = await startServer();
  browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox"] });
  const analyst = await browser.newContext({ viewport: Sizes.wide, locale: "ru-RU" });
  const page = await analyst.newPage();
  watch(page, "analyst");

  // The printed address sets the cookie and lands on the list of groups.
  await page.goto(first.address);
  assert.equal(page.url(), `${first.origin}/`);
  await page.waitForSelector("table.groups tbody tr");
  const codes = await page.$$eval("table.groups tbody tr td:first-child", (cells) => cells.map((cell) => cell.textContent));
  assert.deepEqual(codes.filter((code) => code === "Laptops").length, 2, codes.join(", "));
  await shoot(page, "groups");

  // A group: the report, every chart, the factor and the significance tests.
  await page.click('a[href="#/groups/Laptops"]');
  await page.waitForFunction(() => document.querySelector("#report").textContent.includes("Laptops"));
  await page.waitForFunction(() => document.querySelectorAll(".chart svg").length === 6);
  const before = await page.textContent("#report");
  await shoot(page, "group");
  await page.fill("#factor", "1,2");
  await page.press("#factor", "Enter");
  await page.waitForFunction((old) => document.querySelector("#report").textContent !== old && document.querySelector("#report").textContent !== "Загрузка…", before);
  assert.equal(await page.inputValue("#factor"), "1,2");
  await page.fill("#factor", "7");
  await page.click("#apply");
  assert.equal(await page.inputValue("#factor"), "3", "a factor above 3 becomes 3, as in the window");
  await page.check("#statistics");
  await page.waitForFunction((old) => document.querySelector("#report").textContent.length > old.length + 200, before, { timeout: 60000 });
  await page.waitForFunction(() => document.querySelectorAll(".chart svg").length === 6, null, { timeout: 60000 });
  const downloads = await page.$$eval("#downloads a", (links) => links.map((link) => link.getAttribute("href")));
  assert.ok(downloads.some((href) => href.includes("/report.rtf?")), downloads.join(" "));
  assert.ok(downloads.some((href) => href.includes("/export.csv")), downloads.join(" "));
  const [rtf] = await Promise.all([page.waitForEvent("download"), page.click('#downloads a[href*="report.rtf"]')]);
  assert.equal(rtf.suggestedFilename(), "Laptops Pair.rtf");

  // The invitation.
  await page.fill("#expert", "Петров П.П.");
  await page.fill("#expert-code", "12");
  await page.click('#invite button[type="submit"]');
  await page.waitForSelector("table.invitations input.link");
  const link = await page.inputValue("table.invitations input.link");
  assert.match(link, new RegExp(`^${first.origin}/q/[0-9a-f]{32}$`));
  await shoot(page, "group-invited");

  // The expert, in a browser of their own (no analyst's cookie).
  const expertContext = await browser.newContext({ viewport: Sizes.phone, locale: "ru-RU", hasTouch: true });
  let expert = await expertContext.newPage();
  watch(expert, "expert");
  await expert.goto(link);
  const state = await (await expertContext.request.get(link.replace("/q/", "/api/q/"))).json();
  assert.equal(state.questions.length, 10);
  const all = state.questions.map((question, index) => index);
  await answerByKeys(expert, state, all.slice(0, 4), [0, 2], 10);
  await shoot(expert, "questionnaire");
  // Half-way the tab is closed; the link opens where the expert stopped.
  await expert.close();
  expert = await expertContext.newPage();
  watch(expert, "expert");
  await expert.goto(link);
  await expert.waitForSelector('#progress:text("Пара 5 из 10")');
  // Backspace goes back one pair and shows the answer given.
  await expert.keyboard.press("Backspace");
  await expert.waitForSelector('#progress:text("Пара 4 из 10")');
  assert.equal(await expert.$$eval('button.choice[aria-pressed="true"]', (buttons) => buttons.length), 1);
  await expert.keyboard.press(sideFor(state.questions[3], [0, 2]) === "left" ? "1" : "2");
  for (const [step, index] of all.slice(4).entries()) {
    await expert.waitForSelector(`#progress:text("Пара ${step + 5} из 10")`);
    await expert.keyboard.press(sideFor(state.questions[index], [0, 2]) === "left" ? "ArrowLeft" : "ArrowRight");
  }
  await expert.waitForSelector("#triads");
  assert.match(await expert.textContent("#triads"), /Число циклических триад: 1\./);
  await shoot(expert, "summary-cycle");
  await expert.click("#reanswer");
  // The cycle's three pairs, in the fresh order the server gives for asking them again.
  const again = (await (await expertContext.request.get(link.replace("/q/", "/api/q/"))).json()).reanswer;
  assert.equal(again.length, 3);
  for (const index of again) {
    assert.ok([0, 1, 2].includes(state.questions[index].left) && [0, 1, 2].includes(state.questions[index].right));
  }
  await answerByKeys(expert, state, again, null);
  await expert.waitForSelector("#triads");
  assert.match(await expert.textContent("#triads"), /Число циклических триад: 0\. Ваши ответы непротиворечивы\./);
  await shoot(expert, "summary");
  await expert.click("#finish");
  await expert.waitForSelector(".done-card");
  await shoot(expert, "done");
  await expert.goto(link);
  await expert.waitForSelector(".done-card");

  // The group's report now holds the expert.
  await page.reload();
  await page.waitForFunction(() => document.querySelector("#report").textContent.includes("Петров П.П."));
  await page.waitForSelector("table.invitations .done");
  assert.ok(existsSync(join(root, "Groups", "Laptops", "Петров П.П.Pair.cry")));

  // A new group from a list of objects.
  await page.goto(`${first.origin}/#/`);
  await page.fill("#new-code", "Чай");
  await page.fill("#new-objects", "Зелёный\nЧёрный\nУлун");
  await page.click('#new-group button[type="submit"]');
  await page.waitForFunction(() => location.hash === "#/groups/%D0%A7%D0%B0%D0%B9");
  assert.deepEqual(readdirSync(join(root, "Groups", "Чай")), ["objects.txt"]);
  await page.goto(`${first.origin}/#/`);
  await page.waitForSelector("table.groups tbody tr");
  await page.fill("#new-code", "a/b");
  await page.fill("#new-objects", "x\ny");
  await page.click('#new-group button[type="submit"]');
  await page.waitForSelector("#new-group .error");
  await shoot(page, "groups-refused");

  // A restarted server resumes: the expert's link still shows the answers as in.
  first.server.kill("SIGKILL");
  second = await startServer();
  const restarted = await browser.newContext({ viewport: Sizes.phone });
  const again2 = await restarted.newPage();
  await again2.goto(link.replace(first.origin, second.origin));
  await again2.waitForSelector(".done-card");

  assert.deepEqual(problems, [], problems.join("\n"));
  console.log(`browser tests passed; screenshots in ${shots}`);
} catch (error) {
  console.error(error);
  process.exitCode = 1;
} finally {
  await browser?.close();
  first?.server.kill("SIGTERM");
  second?.server.kill("SIGTERM");
  rmSync(root, { recursive: true, force: true });
}
