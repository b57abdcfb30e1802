window.onboardingTexts = {
  language: "ja",
  pages: [
    { title: "設定をいつでも手元に",
      text: "サインインすると、デバイスの設定をアカウントにバックアップし、どのコンピューターでも復元できます。サインイン中は設定を自動的にバックアップすることもできます。" }
  ],
  next: "次へ",
  back: "戻る",
  finish: { title: "サインイン", command: "proceed" },
  dismiss: { title: "後で", command: "close" }
};
