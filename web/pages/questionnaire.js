// The expert's questionnaire: one pair at a time in the order the server drew, each answer kept on the
// server at once, so that a closed tab or a restarted server resumes where the expert stopped.
"use strict";

const token = location.pathname.split("/")[2];
const api = `/api/q/${token}`;
const main = document.getElementById("main");
let state = null;
let round = [];      // the questions of this round, by index
let position = 0;    // within the round
let reanswering = false;
let busy = false;

function element(tag, attributes, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes || {})) {
    if (name === "onclick") {
      node.addEventListener("click", value);
    } else if (value !== false && value !== null && value !== undefined) {
      node.setAttribute(name, value === true ? "" : value);
    }
  }
  for (const child of children) {
    if (child !== null && child !== undefined) node.append(child);
  }
  return node;
}

async function call(method, path, body) {
  const options = { method, headers: {} };
  if (body !== undefined) {
    options.body = JSON.stringify(body);
    options.headers["Content-Type"] = "application/json";
  }
  const response = await fetch(path, options);
  const text = await response.text();
  if (!response.ok) {
    let message = text;
    try {
      message = JSON.parse(text).error;
    } catch (ignored) {
      // not JSON
    }
    throw new Error(message || `Ошибка ${response.status}`);
  }
  return text ? JSON.parse(text) : null;
}

function alertBox(message) {
  return element("p", { class: "error", role: "alert" }, message);
}

async function load() {
  try {
    state = await call("GET", api);
  } catch (error) {
    main.replaceChildren(alertBox(error.message));
    return;
  }
  document.getElementById("who").textContent = `группа «${state.group}», эксперт ${state.expert}`;
  if (state.finished) {
    showDone();
    return;
  }
  round = state.questions.map((question, index) => index);
  const first = state.answers.indexOf(null);
  if (first < 0) {
    showSummary();
  } else {
    position = first;
    showQuestion();
  }
}

function showQuestion() {
  const index = round[position];
  const question = state.questions[index];
  const answer = state.answers[index];
  const total = round.length;
  const left = element("button", { type: "button", class: "choice", id: "left", "aria-pressed": String(answer === "left"),
    onclick: () => choose("left") }, state.objects[question.left]);
  const right = element("button", { type: "button", class: "choice", id: "right", "aria-pressed": String(answer === "right"),
    onclick: () => choose("right") }, state.objects[question.right]);
  main.replaceChildren(
    element("div", { class: "card pair" },
      element("p", { class: "progress-text", id: "progress" }, `Пара ${position + 1} из ${total}`),
      element("progress", { max: String(total), value: String(position) }),
      element("h1", { class: "question" }, reanswering ? "Пары циклов: посмотрите на них ещё раз. Что вы предпочитаете?" : "Что вы предпочитаете?"),
      element("div", { class: "choices" }, left, right),
      element("div", { class: "pair-footer" },
        element("button", { type: "button", id: "back", disabled: position === 0 && !reanswering, onclick: back }, "Назад"),
        element("span", { class: "muted keys" }, "← или 1 — левый, → или 2 — правый, Backspace — назад")),
      element("div", { id: "problem" })),
  );
}

async function choose(choice) {
  if (busy) return;
  busy = true;
  const index = round[position];
  try {
    await call("PUT", `${api}/answers/${index}`, { choice });
    state.answers[index] = choice;
  } catch (error) {
    busy = false;
    document.getElementById("problem").replaceChildren(alertBox(`Ответ не сохранён: ${error.message}`));
    return;
  }
  busy = false;
  if (position + 1 < round.length) {
    position += 1;
    showQuestion();
  } else {
    // The cycles come from the server, from every answer as kept there.
    try {
      state = await call("GET", api);
    } catch (error) {
      main.replaceChildren(alertBox(error.message));
      return;
    }
    showSummary();
  }
}

function back() {
  if (position > 0) {
    position -= 1;
    showQuestion();
  } else if (reanswering) {
    showSummary();
  }
}

function points() {
  const result = state.objects.map(() => 0);
  state.questions.forEach((question, index) => {
    const answer = state.answers[index];
    if (answer) result[answer === "left" ? question.left : question.right] += 1;
  });
  return result;
}

// The questions whose two objects are a pair of one of the cycles: in the server's fresh order, else in
// the order they were asked.
function cyclePairs() {
  if (Array.isArray(state.reanswer) && state.reanswer.length > 0) return state.reanswer;
  const wanted = new Set();
  for (const [a, b, c] of state.cycles) {
    for (const [x, y] of [[a, b], [b, c], [a, c]]) wanted.add(`${Math.min(x, y)}-${Math.max(x, y)}`);
  }
  return state.questions
    .map((question, index) => [index, `${Math.min(question.left, question.right)}-${Math.max(question.left, question.right)}`])
    .filter(([, key]) => wanted.has(key))
    .map(([index]) => index);
}

function showSummary() {
  const score = points();
  const order = state.objects.map((name, index) => index).sort((a, b) => score[b] - score[a] || a - b);
  let place = 1;
  const rows = order.map((object, row) => {
    if (row > 0 && score[object] !== score[order[row - 1]]) place = row + 1;
    return element("tr", {}, element("td", { class: "number" }, String(place)), element("td", {}, state.objects[object]),
      element("td", { class: "number" }, String(score[object])));
  });
  const cycles = state.cycles.length;
  const text = [`Число циклических триад: ${cycles}.`];
  if (cycles === 0) {
    text.push(" Ваши ответы непротиворечивы.");
  } else {
    text.push(" В каждой из них объекты предпочтены по кругу:");
  }
  const name = (index) => `«${state.objects[index]}»`;
  const shown = state.cycles.slice(0, 6).map(([a, b, c]) =>
    element("li", {}, `${name(a)} лучше ${name(b)}, ${name(b)} лучше ${name(c)}, но ${name(c)} лучше ${name(a)}`));
  if (cycles > 6) shown.push(element("li", {}, `… и ещё ${cycles - 6}`));
  const again = cyclePairs();
  main.replaceChildren(element("div", { class: "card summary" },
    element("h1", {}, "Итог"),
    element("table", { class: "ranking" },
      element("thead", {}, element("tr", {}, element("th", { class: "number" }, "Место"), element("th", {}, "Объект"), element("th", { class: "number" }, "Баллы"))),
      element("tbody", {}, ...rows)),
    element("p", { id: "triads" }, text.join("")),
    shown.length ? element("ul", { class: "cycles" }, ...shown) : null,
    element("div", { class: "summary-actions" },
      element("button", { type: "button", id: "back", onclick: () => {
        reanswering = false;
        round = state.questions.map((question, index) => index);
        position = round.length - 1;
        showQuestion();
      } }, "Назад"),
      cycles > 0 ? element("button", { type: "button", id: "reanswer", onclick: () => {
        reanswering = true;
        round = again;
        position = 0;
        showQuestion();
      } }, `Ответить заново на пары циклов (${again.length})`) : null,
      element("button", { type: "button", id: "finish", class: "primary", onclick: finish }, "Готово")),
    element("div", { id: "problem" })));
  document.getElementById("finish").focus();
}

async function finish() {
  try {
    await call("POST", `${api}/finish`);
  } catch (error) {
    document.getElementById("problem").replaceChildren(alertBox(error.message));
    return;
  }
  state.finished = true;
  showDone();
}

function showDone() {
  main.replaceChildren(element("div", { class: "card done-card" },
    element("h1", {}, "Ответы получены"),
    element("p", {}, `Спасибо! Ваши ответы записаны в группу «${state.group}».`),
    element("p", { class: "muted" }, "Эту страницу можно закрыть.")));
}

document.addEventListener("keydown", (event) => {
  if (!document.getElementById("left") || event.altKey || event.ctrlKey || event.metaKey) return;
  if (event.key === "ArrowLeft" || event.key === "1") {
    event.preventDefault();
    choose("left");
  } else if (event.key === "ArrowRight" || event.key === "2") {
    event.preventDefault();
    choose("right");
  } else if (event.key === "Backspace") {
    event.preventDefault();
    back();
  }
});

load();
