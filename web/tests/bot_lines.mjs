// A bot process spoken to line by line, as a QA tool speaks to it: `onestroke --headless` or
// `node web/bot.mjs`, with the same options. send() writes one command and resolves to its reply
// line; close() ends the input and resolves to {status, stderr}.
import { spawn } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const botScript = join(repo, 'web/bot.mjs');

export class BotLines {
  // `command`: [program, ...args]; `env`: extra environment.
  constructor(command, env = {}) {
    this.child = spawn(command[0], command.slice(1), {
      stdio: ['pipe', 'pipe', 'pipe'],
      env: { ...process.env, ...env },
    });
    this.lines = [];
    this.waiting = [];
    this.stderr = '';
    let rest = '';
    this.child.stdout.setEncoding('utf8');
    this.child.stdout.on('data', (chunk) => {
      rest += chunk;
      for (let nl = rest.indexOf('\n'); nl >= 0; nl = rest.indexOf('\n')) {
        const line = rest.slice(0, nl);
        rest = rest.slice(nl + 1);
        const waiter = this.waiting.shift();
        if (waiter) waiter.done(line);
        else this.lines.push(line);
      }
    });
    this.child.stderr.setEncoding('utf8');
    this.child.stderr.on('data', (chunk) => (this.stderr += chunk));
    this.exited = new Promise((done) =>
      this.child.on('close', (status) => {
        for (const waiter of this.waiting.splice(0))
          waiter.fail(new Error(`the bot ended (status ${status}) before replying:\n${this.stderr}`));
        done({ status, stderr: this.stderr });
      }));
  }

  // The next line the bot writes (the ready line first).
  next(ms = 20000) {
    if (this.lines.length) return Promise.resolve(this.lines.shift());
    return new Promise((done, fail) => {
      const timer = setTimeout(() => fail(new Error(`no line within ${ms} ms:\n${this.stderr}`)), ms);
      this.waiting.push({
        done: (line) => (clearTimeout(timer), done(line)),
        fail: (e) => (clearTimeout(timer), fail(e)),
      });
    });
  }

  // Writes one command (an object, or a line as it stands) and resolves to the reply line.
  send(command) {
    this.child.stdin.write((typeof command === 'string' ? command : JSON.stringify(command)) + '\n');
    return this.next();
  }

  close() {
    this.child.stdin.end();
    return this.exited;
  }
}

// node web/bot.mjs with these options.
export const webBot = (args, env) => new BotLines([process.execPath, botScript, ...args], env);

// A whole run: `input` as standard input, resolves to {status, stdout, stderr}.
export function runOnce(command, input = '', env = {}) {
  return new Promise((done) => {
    const child = spawn(command[0], command.slice(1), { env: { ...process.env, ...env } });
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (c) => (stdout += c));
    child.stderr.on('data', (c) => (stderr += c));
    child.on('close', (status) => done({ status, stdout, stderr }));
    child.stdin.end(input);
  });
}
