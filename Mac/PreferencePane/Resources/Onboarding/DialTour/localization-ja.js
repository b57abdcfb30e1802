window.onboardingTexts = {
  language: "ja",
  pages: [
    { title: "ダイヤルのご紹介",
      text: "ダイヤルを回して調整し、押して調整する項目を切り替えます。周りのキーには好きなタスクを割り当てられます。" },
    { title: "アプリケーションに合わせて",
      text: "プラグインがあれば、ダイヤルでアプリケーションの操作を行えます。次に、このウィンドウはプラグインのあるアプリケーションをこのコンピューターで探します。" }
  ],
  next: "次へ",
  back: "戻る",
  finish: { title: "続ける", command: "done" },
  dismiss: { title: "スキップ", command: "close" }
};
